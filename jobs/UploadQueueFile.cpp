#include "jobs/UploadQueueFile.h"

#include "framework/AtomicRewrite.h"
#include "framework/FolderItem.h"
#include "framework/RewriteQueue.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "shell/QueueFiles.h"

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kEventKey = "event_id=";
constexpr const char* kCollectionKey = "<sp>collection_id=";
constexpr const char* kCategoryKey = "<sp>cat_id=";
constexpr const char* kPathKey = "<sp>imagePath=";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines = framework::SplitLines(text);
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

UploadQueueFile::Result failed(const framework::RewriteResult& rewrite)
{
    if (rewrite.ok())
        return {};
    return {UploadQueueFile::Result::Status::Failed, rewrite.message};
}

// A whole decimal number with an optional minus sign, and nothing else.
std::optional<std::int32_t> wholeNumber(const std::string& text)
{
    const std::size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom || text.size() - digitsFrom > 10)
        return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const std::int64_t value = framework::ValInt64(text);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

UploadQueueFile::Result rewrite(const std::function<std::string(const std::string&)>& change)
{
    const auto file = UploadQueueFile::queueFile();
    const auto twin = UploadQueueFile::twinFile();
    return failed(framework::rewriteFile(file->AbsolutePath(), twin->AbsolutePath(), change, QueueFiles::fileMode));
}

} // namespace

std::string UploadQueueFile::line(std::int32_t eventId, Group group, std::int32_t id, const std::string& imagePath)
{
    return kEventKey + framework::Str(eventId) + (group == Group::Category ? kCategoryKey : kCollectionKey)
           + framework::Str(id) + kPathKey + imagePath;
}

std::optional<UploadQueueFile::Entry> UploadQueueFile::parse(const std::string& line)
{
    if (line.rfind(kEventKey, 0) != 0)
        return std::nullopt;
    const std::size_t idsFrom = std::char_traits<char>::length(kEventKey);
    const std::size_t middle = line.find("<sp>", idsFrom);
    const std::size_t path = line.find(kPathKey, idsFrom);
    if (middle == std::string::npos || path == std::string::npos || middle >= path)
        return std::nullopt;
    Entry entry;
    const auto eventId = wholeNumber(line.substr(idsFrom, middle - idsFrom));
    const std::string field = line.substr(middle, path - middle);
    std::string idText;
    if (field.rfind(kCollectionKey, 0) == 0) {
        entry.group = Group::Collection;
        idText = field.substr(std::char_traits<char>::length(kCollectionKey));
    } else if (field.rfind(kCategoryKey, 0) == 0) {
        entry.group = Group::Category;
        idText = field.substr(std::char_traits<char>::length(kCategoryKey));
    } else {
        return std::nullopt;
    }
    const auto id = wholeNumber(idText);
    entry.imagePath = line.substr(path + std::char_traits<char>::length(kPathKey));
    if (!eventId || !id || entry.imagePath.empty())
        return std::nullopt;
    entry.eventId = *eventId;
    entry.id = *id;
    return entry;
}

bool UploadQueueFile::fitsOnOneLine(const std::string& imagePath)
{
    return imagePath.find_first_of("\r\n") == std::string::npos;
}

std::shared_ptr<framework::FolderItem> UploadQueueFile::folder()
{
    return QueueFiles::workingFolder();
}

std::shared_ptr<framework::FolderItem> UploadQueueFile::queueFile()
{
    const auto dir = folder();
    return dir ? std::make_shared<framework::FolderItem>(dir->AbsolutePath() + "/" + QueueFiles::queueName) : nullptr;
}

std::shared_ptr<framework::FolderItem> UploadQueueFile::twinFile()
{
    const auto dir = folder();
    return dir ? std::make_shared<framework::FolderItem>(dir->AbsolutePath() + "/" + QueueFiles::queueTwinName)
               : nullptr;
}

UploadQueueFile::Result UploadQueueFile::merge(const std::vector<std::string>& newLines)
{
    if (!framework::StandardFolder::Documents())
        return {Result::Status::NoDocumentsFolder, {}};
    const auto dir = folder();
    if (dir && !dir->Exists())
        dir->CreateAsFolder(QueueFiles::folderMode);
    if (!dir || !dir->Exists() || !dir->Directory())
        return {Result::Status::NoFolder, {}};

    const auto file = queueFile();
    if (!file->Exists()) {
        framework::RewriteOptions options;
        options.twinPath = twinFile()->AbsolutePath();
        options.mode = QueueFiles::fileMode;
        return failed(framework::rewriteFile(file->AbsolutePath(), framework::JoinLines(newLines), options));
    }
    if (file->Directory() || newLines.empty())
        return {Result::Status::Unchanged, {}};
    return rewrite([&newLines](const std::string& current) {
        const std::vector<std::string> old = linesOf(current);
        std::vector<std::string> out = old;
        for (const auto& candidate : newLines)
            if (std::find(old.begin(), old.end(), candidate) == old.end())
                out.push_back(candidate);
        return framework::JoinLines(out);
    });
}

namespace {

// Where a removal writes: the queue file and its twin; or why it writes
// nothing. The Documents folder is looked up once.
struct RemovalPlace final {
    std::optional<UploadQueueFile::Result> notWritten;
    std::string queuePath;
    std::string twinPath;
};

RemovalPlace removalPlace()
{
    using Result = UploadQueueFile::Result;
    RemovalPlace place;
    const auto documents = framework::StandardFolder::Documents();
    if (!documents || !documents->Exists()) {
        place.notWritten = Result{Result::Status::NoDocumentsFolder, {}};
        return place;
    }
    const auto dir = QueueFiles::workingFolder();
    if (!dir || !dir->Exists() || !dir->Directory()) {
        place.notWritten = Result{Result::Status::NoFolder, {}};
        return place;
    }
    const framework::FolderItem file(dir->AbsolutePath() + "/" + QueueFiles::queueName);
    if (!file.Exists() || file.Directory()) {
        place.notWritten = Result{Result::Status::Unchanged, {}};
        return place;
    }
    place.queuePath = file.AbsolutePath();
    place.twinPath = dir->AbsolutePath() + "/" + QueueFiles::queueTwinName;
    return place;
}

std::function<std::string(const std::string&)> withoutLastLine(std::string gone)
{
    return [gone = std::move(gone)](const std::string& current) {
        std::vector<std::string> lines = linesOf(current);
        // The last of equal lines goes: a job that lists an image twice
        // wrote the later line itself.
        const auto it = std::find(lines.rbegin(), lines.rend(), gone);
        if (it != lines.rend())
            lines.erase(std::next(it).base());
        return framework::JoinLines(lines);
    };
}

} // namespace

UploadQueueFile::Result UploadQueueFile::remove(const std::string& gone)
{
    const RemovalPlace place = removalPlace();
    if (place.notWritten)
        return *place.notWritten;
    return failed(framework::rewriteFile(place.queuePath, place.twinPath, withoutLastLine(gone), QueueFiles::fileMode));
}

void UploadQueueFile::removeLater(const std::string& gone, std::function<void(const Result&)> done)
{
    RemovalPlace place = removalPlace();
    if (place.notWritten) {
        // Even an answer that needs no writing comes after the ones before it.
        framework::RewriteQueue::submit(
            {}, {}, 0, nullptr,
            [done = std::move(done), result = *place.notWritten](const framework::RewriteResult&) {
                if (done)
                    done(result);
            });
        return;
    }
    framework::RewriteQueue::submit(std::move(place.queuePath), std::move(place.twinPath), QueueFiles::fileMode,
                                    withoutLastLine(gone),
                                    [done = std::move(done)](const framework::RewriteResult& rewrite) {
                                        if (done)
                                            done(failed(rewrite));
                                    });
}

std::vector<std::string> UploadQueueFile::lines()
{
    framework::RewriteQueue::waitUntilWritten();
    const auto file = queueFile();
    if (!file || !file->Exists() || file->Directory())
        return {};
    const auto stream = file->OpenAsTextFile();
    if (!stream)
        return {};
    return linesOf(stream->ReadAll());
}
