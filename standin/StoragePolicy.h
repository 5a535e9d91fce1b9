#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// A condition on one form field besides the key and the access-control value.
struct FieldCondition {
    std::string op;     // "eq" or "starts-with"
    std::string field;  // without the leading "$"
    std::string value;
};

// What a freshly issued policy allows.
struct PolicyRules {
    std::string bucket = "plinthway-images";
    std::string keyPrefix;  // the key must start with it
    std::string acl = "private";
    std::int64_t minBytes = 0;
    std::int64_t maxBytes = 28LL * 1024 * 1024;
    std::chrono::seconds lifetime{3600};  // negative: issued already expired
    // The uploader's form sends these three fields beside key, acl and the signature fields.
    std::vector<FieldCondition> otherFields = {
        {"starts-with", "Filename", ""},
        {"eq", "createFolder", "false"},
        {"eq", "fileTypeExts", "*.jpg;*.jpeg;*.tiff;*.tif;"},
    };
};

struct IssuedPolicy {
    std::string policy;     // Base64 of the document, as it goes into the form
    std::string signature;  // Base64 of HMAC-SHA1(secret key, policy)
    std::string document;   // the JSON text
};

// One part of a storage form post, in the order received.
struct FormField {
    std::string name;
    std::string value;  // the bytes of the file for the file part
    bool isFile = false;
    std::string fileName;
    std::string contentType;
};

// The storage endpoint's judgement of a form: accepted, or an S3 error.
struct StorageVerdict {
    int status = 204;
    std::string code;  // S3 error code, e.g. "SignatureDoesNotMatch"
    std::string message;

    bool accepted() const { return status == 204; }
    static StorageVerdict refuse(int status, std::string code, std::string message);
};

// Issues and checks browser-based POST policies of signature version 2, the
// way the storage service does. Thread-safe.
class StoragePolicy final {
public:
    StoragePolicy(std::string accessKeyId, std::string secretKey, PolicyRules rules = {});
    StoragePolicy(const StoragePolicy&) = delete;
    StoragePolicy& operator=(const StoragePolicy&) = delete;

    IssuedPolicy issue(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    std::string sign(std::string_view policy) const;

    StorageVerdict verify(const std::vector<FormField>& fields,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

    PolicyRules rules() const;
    void setRules(PolicyRules rules);
    // Moves the storage's clock on: every policy issued so far is judged as
    // if that much more time had passed, and new ones are issued from then,
    // so that a test can let a policy run out without waiting for it.
    void passTime(std::chrono::seconds by);
    const std::string& accessKeyId() const { return accessKeyId_; }
    const std::string& secretKey() const { return secretKey_; }

    static std::string documentFor(const PolicyRules& rules, std::chrono::system_clock::time_point expiration);
    static std::string formatExpiration(std::chrono::system_clock::time_point when);
    static std::optional<std::chrono::system_clock::time_point> parseExpiration(const std::string& text);

private:
    const std::string accessKeyId_;
    const std::string secretKey_;
    mutable std::mutex mutex_;
    PolicyRules rules_;
    std::chrono::seconds passed_{0};
};

} // namespace standin
