#pragma once

#include "standin/ObjectStore.h"
#include "standin/StoragePolicy.h"

#include <string>
#include <utility>
#include <vector>

namespace standin {

struct StorageReply {
    int status = 204;
    std::string body;  // an S3 error document, or empty
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The storage endpoint: checks a browser-based form post against its policy
// and signature and, when they hold, stores the file under its key.
class StorageEndpoint final {
public:
    StorageEndpoint(const StoragePolicy& policy, ObjectStore& objects);
    StorageEndpoint(const StorageEndpoint&) = delete;
    StorageEndpoint& operator=(const StorageEndpoint&) = delete;

    StorageReply post(const std::vector<FormField>& fields);

    static StorageReply error(int status, const std::string& code, const std::string& message);
    static StorageReply malformed();

private:
    const StoragePolicy& policy_;
    ObjectStore& objects_;
};

} // namespace standin
