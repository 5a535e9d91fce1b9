#include "standin/ObjectStore.h"

#include "standin/StandinCrypto.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace standin {
namespace {

bool writeWhole(const std::filesystem::path& file, const std::string& bytes)
{
    // A reader never sees half an object: the bytes go to a temporary file first.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

ObjectStore::ObjectStore(std::filesystem::path root) : root_(std::move(root)) {}

bool ObjectStore::isStorableKey(const std::string& key)
{
    if (key.empty() || key.size() > 1024 || key.front() == '/' || key.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t end = key.find('/', start);
        const std::string segment = key.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.size() > 255)
            return false;
        if (segment.size() > 5 && segment.compare(segment.size() - 5, 5, ".part") == 0)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::filesystem::path ObjectStore::pathOf(const std::string& key) const
{
    return root_ / "objects" / key;
}

StoreResult ObjectStore::put(const std::string& key, const std::string& bytes, const std::string& contentType)
{
    if (!isStorableKey(key))
        return {false, "The key is not one this bucket can hold."};
    const std::filesystem::path file = pathOf(key);
    std::lock_guard lock(mutex_);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec || !writeWhole(file, bytes))
        return {false, "Cannot write the object."};
    StoredObject object;
    object.key = key;
    object.contentType = contentType;
    object.size = bytes.size();
    object.etag = StandinCrypto::md5Hex(bytes);
    object.storedAt = std::chrono::system_clock::now();
    objects_[key] = std::move(object);
    writeIndexLocked();
    return {true, {}};
}

std::optional<StoredObject> ObjectStore::find(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(key);
    if (it == objects_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> ObjectStore::read(const std::string& key) const
{
    if (!find(key))
        return std::nullopt;
    std::ifstream in(pathOf(key), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<StoredObject> ObjectStore::list() const
{
    std::lock_guard lock(mutex_);
    std::vector<StoredObject> out;
    out.reserve(objects_.size());
    for (const auto& [key, object] : objects_)
        out.push_back(object);
    return out;
}

std::size_t ObjectStore::count() const
{
    std::lock_guard lock(mutex_);
    return objects_.size();
}

void ObjectStore::writeIndexLocked() const
{
    nlohmann::ordered_json index = nlohmann::ordered_json::array();
    for (const auto& [key, object] : objects_)
        index.push_back({{"key", key}, {"size", object.size}, {"contentType", object.contentType}, {"etag", object.etag}});
    writeWhole(root_ / "objects.json", index.dump(2) + "\n");
}

} // namespace standin
