/*
 * Keeps uploaded objects as files under a root folder, with their records in a map and a JSON
 * index on disk. A put checks the key and writes the bytes to a temporary file without the lock,
 * then takes the mutex to rename that file, update the map and bring the index up to date. Lookups
 * and listings answer from the map under the same mutex, while reading an object's bytes goes to
 * its file. The constructor loads nothing, so a new store knows only the objects put into it,
 * whatever the folder already holds.
 */
#include "standin/ObjectStore.h"

#include "standin/StandinCrypto.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace standin {
namespace {

bool writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream's buffer, so a write that fails only now still sets the fail
    // state tested below.
    out.close();
    return static_cast<bool>(out);
}

bool moveInto(const std::filesystem::path& temporary, const std::filesystem::path& file)
{
    std::error_code ec;
    // Both names lie in the same folder, so this is a rename within one file system and replaces
    // an existing file in one step.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// A reader never sees half a file: the bytes go to a temporary file first.
bool writeWhole(const std::filesystem::path& file, const std::string& bytes)
{
    const std::filesystem::path temporary = file.string() + ".part";
    return writeFile(temporary, bytes) && moveInto(temporary, file);
}

std::string indexEntry(const StoredObject& object)
{
    const nlohmann::ordered_json entry = {
        {"key", object.key}, {"size", object.size}, {"contentType", object.contentType}, {"etag", object.etag}};
    return "  " + entry.dump();
}

// These three bytes close a non-empty index. Appending writes over exactly this text, so both ways
// of writing the index must end with it.
constexpr std::string_view kIndexEnd = "\n]\n";

} // namespace

ObjectStore::ObjectStore(std::filesystem::path root) : root_(std::move(root)) {}

ObjectStore::~ObjectStore()
{
    if (indexFd_ >= 0)
        ::close(indexFd_);
}

bool ObjectStore::isStorableKey(const std::string& key)
{
    // A zero byte would cut the path short when it reaches the system calls as a C string.
    if (key.empty() || key.size() > 1024 || key.front() == '/' || key.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the key's size, and finds an empty segment. "a//b" fails the same way in its middle.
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
        return {false, "The key is not one this bucket can hold.", {}};
    const std::filesystem::path file = pathOf(key);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The bytes are written beside their place while other puts go on; no key
    // can end in ".part", so no temporary file is ever taken for an object.
    const std::filesystem::path temporary =
        file.string() + "." + std::to_string(nextTemporary_.fetch_add(1)) + ".part";
    // When the folder could not be made, no write is tried. The remove clears away a partly
    // written file and does no harm if there is none.
    if (ec || !writeFile(temporary, bytes)) {
        std::filesystem::remove(temporary, ec);
        return {false, "Cannot write the object.", {}};
    }
    StoredObject object;
    object.key = key;
    object.contentType = contentType;
    object.size = bytes.size();
    object.etag = StandinCrypto::md5Hex(bytes);
    object.storedAt = std::chrono::system_clock::now();
    // Copied now because the object is moved into the map before the result is built.
    const std::string etag = object.etag;

    // The rename and the map update share one lock, so when two puts race on a key, the file and
    // the record left behind come from the same put.
    std::lock_guard lock(mutex_);
    if (!moveInto(temporary, file))
        return {false, "Cannot write the object.", {}};
    const auto [it, added] = objects_.insert_or_assign(key, std::move(object));
    // A new key goes at the end of the index. A replaced object keeps its place, but its line may
    // change length in the middle of the file, so the whole index is written again.
    if (added) {
        indexOrder_.push_back(key);
        appendToIndexLocked(it->second);
    } else {
        rewriteIndexLocked();
    }
    return {true, {}, etag};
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
    // The lock is released again before the file is opened. A put may replace the object in
    // between, and the bytes returned are then the newer ones.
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
    std::sort(out.begin(), out.end(), [](const StoredObject& a, const StoredObject& b) { return a.key < b.key; });
    return out;
}

std::size_t ObjectStore::count() const
{
    std::lock_guard lock(mutex_);
    return objects_.size();
}

// Each new object adds its line to the end of the index in place of the
// file's closing bracket, so the index never costs more as the bucket grows.
void ObjectStore::appendToIndexLocked(const StoredObject& object)
{
    // The key is already in indexOrder_, so a size below 2 means this is the first object and
    // there is no earlier line to put a comma after.
    if (indexFd_ < 0 || indexOrder_.size() < 2 || indexBytes_ < kIndexEnd.size()) {
        rewriteIndexLocked();
        return;
    }
    const std::string text = ",\n" + indexEntry(object) + std::string(kIndexEnd);
    // With one 40-byte entry the index has 2 + 40 + 3 = 45 bytes. A second such entry is written
    // at 42 and takes 2 + 40 + 3 bytes, so the new size is 87.
    const auto at = static_cast<off_t>(indexBytes_ - kIndexEnd.size());
    if (::pwrite(indexFd_, text.data(), text.size(), at) != static_cast<ssize_t>(text.size())) {
        rewriteIndexLocked();
        return;
    }
    indexBytes_ = static_cast<std::uint64_t>(at) + text.size();
}

void ObjectStore::rewriteIndexLocked()
{
    // The rename below puts a new file at the index's path, and the old descriptor would go on
    // writing to the replaced one.
    if (indexFd_ >= 0) {
        ::close(indexFd_);
        indexFd_ = -1;
    }
    std::string text = indexOrder_.empty() ? "[" : "[\n";
    for (std::size_t i = 0; i < indexOrder_.size(); ++i)
        text += (i ? ",\n" : "") + indexEntry(objects_.at(indexOrder_[i]));
    text += indexOrder_.empty() ? "]\n" : std::string(kIndexEnd);
    const std::filesystem::path index = root_ / "objects.json";
    // The descriptor stays at -1 here, so the next put writes the whole index again instead of
    // appending to it.
    if (!writeWhole(index, text))
        return;
    indexFd_ = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
    indexBytes_ = text.size();
}

} // namespace standin
