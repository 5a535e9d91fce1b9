#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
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
    std::string etag;  // of the stored bytes
};

// The storage bucket: each object's bytes in a file under the data folder at
// its key, and an index of keys, sizes and content types beside them
// ("objects.json", a JSON array in the order stored). Thread-safe; a put
// costs the same however many objects the bucket holds.
class ObjectStore final {
public:
    explicit ObjectStore(std::filesystem::path root);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    StoreResult put(const std::string& key, const std::string& bytes, const std::string& contentType);
    std::optional<StoredObject> find(const std::string& key) const;
    std::optional<std::string> read(const std::string& key) const;
    // By key.
    std::vector<StoredObject> list() const;
    std::size_t count() const;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path pathOf(const std::string& key) const;

    // Keys become paths below the data folder, so none may climb out of it.
    static bool isStorableKey(const std::string& key);

private:
    void appendToIndexLocked(const StoredObject& object);
    void rewriteIndexLocked();

    const std::filesystem::path root_;
    std::atomic<unsigned long> nextTemporary_{0};
    mutable std::mutex mutex_;
    std::unordered_map<std::string, StoredObject> objects_;
    // The index in the order it lists the objects, and where it stands on disk.
    std::vector<std::string> indexOrder_;
    int indexFd_ = -1;
    std::uint64_t indexBytes_ = 0;
};

} // namespace standin
