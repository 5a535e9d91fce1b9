#pragma once

#include "framework/PostBody.h"

namespace framework {
class BinaryStream;
}

#include <cstdint>
#include <memory>
#include <string>

// The browser-based form post that carries one image to the storage
// endpoint. The storage service reads these bytes as they stand (field order,
// boundary, part headers, the closing line), so they are built here by hand;
// the image's data is streamed from its file between the head and the tail.
class StorageForm final {
public:
    StorageForm() = delete;

    struct Fields final {
        std::string fileName;  // the image file's own name
        std::string key;       // the object key
        std::string signature;
        std::string policy;
        std::string accessKeyId;
    };

    static constexpr const char* kBoundary = "----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";
    // The boundary is a parameter of the media type, after a semicolon: a
    // storage that follows the standard reads "multipart/form-data, boundary="
    // as no form at all and refuses the post.
    static constexpr const char* kContentType =
        "multipart/form-data; boundary=----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";

    // Everything before the image's data, for an image of fileLength bytes.
    static std::string head(const Fields& fields, std::uint64_t fileLength);
    // Everything after it.
    static std::string tail();
    // The whole body: head, the first fileLength bytes of the open image, tail.
    static framework::PostBody body(const Fields& fields, std::shared_ptr<const framework::BinaryStream> image,
                                    std::uint64_t fileLength);

    // A file name as it may stand between the quotes of a part header: the
    // quote and the line ends are percent-escaped, as browsers do.
    static std::string headerFileName(const std::string& name);
    // A text value as it may stand in a part: a line end would end the part.
    static std::string fieldValue(const std::string& value);
};
