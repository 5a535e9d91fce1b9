#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct StoredObject {
    std::string key;
    std::string contentType;
    std::uint64_t size = 0;
    std::string etag;  // MD5 of the bytes, in hex, as the storage service reports it
    std::chrono::system_clock::time_point storedAt;
};

struct StoreResult {
    bool ok = false;
    std::string message;
};

// The storage bucket: each object's bytes in a file under the data folder at
// its key, and an index of keys, sizes and content types beside them.
// Thread-safe.
class ObjectStore final {
public:
    explicit ObjectStore(std::filesystem::path root);
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    StoreResult put(const std::string& key, const std::string& bytes, const std::string& contentType);
    std::optional<StoredObject> find(const std::string& key) const;
    std::optional<std::string> read(const std::string& key) const;
    std::vector<StoredObject> list() const;
    std::size_t count() const;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path pathOf(const std::string& key) const;

    // Keys become paths below the data folder, so none may climb out of it.
    static bool isStorableKey(const std::string& key);

private:
    void writeIndexLocked() const;

    const std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, StoredObject> objects_;
};

} // namespace standin
