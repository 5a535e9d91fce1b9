#pragma once

#include "harness/ImageGenerator.h"
#include "bench/RunResult.h"

#include <string>
#include <vector>

namespace bench {

// The protocol's floor: what any client must do to upload these images, with
// nothing else. Three workers, each on one kept-alive TLS connection, take
// the next image and send its three requests (unique name, storage form post
// streamed from the file, registration), as the program's three channels do.
class FloorClient final {
public:
    struct Setup final {
        std::string webUrl;      // https://127.0.0.1:PORT; the storage endpoint is the same address
        std::string storageUrl;
        std::string caFile;
        std::string accessKeyId;
        std::string accountNo;
        int eventId = 0;
        int collectionId = 0;
        int workers = 3;
    };

    explicit FloorClient(Setup setup);
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;

    // Fetches a policy first (outside the timed part, as the program holds one
    // from its login), then uploads every image.
    RunResult run(const std::vector<drive::GeneratedImage>& images);

    // The storage form around a file's bytes, byte for byte as the service
    // expects it: everything before the data, and everything after it.
    static std::string formHead(const std::string& fileName, const std::string& key, const std::string& signature,
                                const std::string& policy, const std::string& accessKeyId, std::uint64_t fileLength);
    static std::string formTail();
    static constexpr const char* kFormContentType =
        "multipart/form-data; boundary=----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";

private:
    Setup setup_;
};

} // namespace bench
