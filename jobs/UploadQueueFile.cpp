#include "jobs/UploadQueueFile.h"

#include "framework/AtomicRewrite.h"
#include "framework/FolderItem.h"
#include "framework/RewriteQueue.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "common/QueueFiles.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using Result = UploadQueueFile::Result;

constexpr const char* kEventKey = "event_id=";
constexpr const char* kCollectionKey = "<sp>collection_id=";
constexpr const char* kCategoryKey = "<sp>cat_id=";
constexpr std::string_view kPathKey = "<sp>imagePath=";
constexpr std::string_view kSeparator = "<sp>";
// What a removal in place writes over a line's first separator.
constexpr char kBlank = ' ';

// The file's lines, as views into text, without the empty ones and those a
// removal in place left: every rewrite drops them.
std::vector<std::string_view> linesOf(const std::string& text)
{
    std::vector<std::string_view> lines = framework::SplitLineViews(text);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](std::string_view line) {
                                   return line.empty() || UploadQueueFile::isRemovedInPlace(line);
                               }),
                lines.end());
    return lines;
}

std::size_t separatorsIn(std::string_view line)
{
    std::size_t count = 0;
    for (std::size_t at = line.find(kSeparator); at != std::string_view::npos; at = line.find(kSeparator, at + 1))
        ++count;
    return count;
}

// The queue's lines as the background writer removes them in place.
const std::shared_ptr<const framework::ErasableLines>& erasableQueueLines()
{
    static const auto lines = std::make_shared<const framework::ErasableLines>(
        framework::ErasableLines{&UploadQueueFile::erasureOf, &UploadQueueFile::isRemovedInPlace});
    return lines;
}

std::string reasonOf(framework::RewriteResult::Cause cause)
{
    using Cause = framework::RewriteResult::Cause;
    switch (cause) {
    case Cause::DiskFull:
        return "the disk is full";
    case Cause::ReadOnly:
        return "the disk is read-only";
    case Cause::NoPermission:
        return "there is no permission to write it";
    case Cause::Other:
        break;
    }
    return {};
}

Result resultOf(const framework::RewriteResult& rewrite)
{
    if (rewrite.ok())
        return {};
    // The file went between the look-up and the rewrite: nothing to change.
    if (rewrite.status == framework::RewriteResult::Status::TargetMissing)
        return {Result::Status::Unchanged, {}, {}};
    return {Result::Status::Failed, rewrite.message, reasonOf(rewrite.cause)};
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

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the queue file and its twin are, or why there is nothing to change.
// Every operation looks the place up here, once.
struct Place final {
    std::optional<Result> notThere;
    std::string queuePath;
    std::string twinPath;
};

// What the queue file's place is looked up for.
enum class Use {
    Change,      // a change of the file as it stands: nothing to change without the file
    Merge,       // a starting job's lines: the working folder is made, and a missing file is made by the rewrite
    EmptyMerge,  // a merge of no lines: only a missing file is written, empty
};

// The queue file's place for `use`, or the reason there is nothing to
// write: no Documents folder, no working folder, a folder in the file's
// place, or (as `use` says) a missing file or no lines for one that exists.
Place queuePlace(Use use)
{
    Place place;
    const bool merging = use != Use::Change;
    // Every removal of a running upload comes here, so each thing is looked
    // at once.
    const auto documents = framework::StandardFolder::Documents();
    const bool documentsThere = documents && documents->Exists();
    // A merge into a Documents folder that is named but missing fails to make the working folder.
    if (!documents || (!merging && !documentsThere)) {
        place.notThere = Result{Result::Status::NoDocumentsFolder, {}, {}};
        return place;
    }
    const auto dir = QueueFiles::workingFolderIn(documentsThere ? documents : nullptr);
    framework::FolderItem::Status folder = dir ? dir->CurrentStatus() : framework::FolderItem::Status{};
    if (merging && dir && !folder.exists) {
        dir->CreateAsFolder(QueueFiles::folderMode);
        folder = dir->CurrentStatus();
    }
    if (!dir || !folder.exists || !folder.directory) {
        place.notThere = Result{Result::Status::NoFolder, {}, {}};
        return place;
    }
    const framework::FolderItem file(dir->AbsolutePath() + "/" + QueueFiles::queueName);
    const framework::FolderItem::Status queue = file.CurrentStatus();
    if (queue.exists ? queue.directory || use == Use::EmptyMerge : use == Use::Change) {
        place.notThere = Result{Result::Status::Unchanged, {}, {}};
        return place;
    }
    place.queuePath = file.AbsolutePath();
    place.twinPath = dir->AbsolutePath() + "/" + QueueFiles::queueTwinName;
    return place;
}

Place existingQueue()
{
    return queuePlace(Use::Change);
}

Place mergePlace(const std::vector<std::string>& lines)
{
    return queuePlace(lines.empty() ? Use::EmptyMerge : Use::Merge);
}

Result rewriteExisting(const Place& place, const framework::RewriteQueue::Change& change)
{
    if (place.notThere)
        return *place.notThere;
    return resultOf(framework::rewriteFile(place.queuePath, place.twinPath, change, QueueFiles::fileMode));
}

// Each of `gone` takes the last line equal to it, in one pass over the
// file however many lines go: a job that lists an image twice wrote the
// later line itself, and removing the last k copies of a line is what k
// removals one after the other leave.
std::string withoutLastEqual(const std::string& current, const std::vector<std::string>& gone)
{
    if (gone.empty())
        return current;
    std::unordered_map<std::string_view, std::size_t> toRemove;
    for (const auto& line : gone)
        ++toRemove[line];
    const std::vector<std::string_view> lines = linesOf(current);
    std::vector<bool> keep(lines.size(), true);
    for (std::size_t i = lines.size(); i-- > 0;) {
        const auto it = toRemove.find(lines[i]);
        if (it != toRemove.end() && it->second > 0) {
            --it->second;
            keep[i] = false;
        }
    }
    std::vector<std::string_view> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (keep[i])
            out.push_back(lines[i]);
    return framework::JoinLineViews(out);
}

// Adds, after the lines already there, each of `added` that the old lines
// do not hold: a line given twice is added twice.
std::string withNewLines(const std::string& current, const std::vector<std::string>& added)
{
    std::vector<std::string_view> out = linesOf(current);
    const std::unordered_set<std::string_view> old(out.begin(), out.end());
    for (const auto& candidate : added)
        if (old.count(candidate) == 0)
            out.push_back(candidate);
    return framework::JoinLineViews(out);
}

} // namespace

std::string UploadQueueFile::line(std::int32_t eventId, Group group, std::int32_t id, const std::string& imagePath)
{
    return kEventKey + framework::Str(eventId) + (group == Group::Category ? kCategoryKey : kCollectionKey)
           + framework::Str(id) + std::string(kPathKey) + imagePath;
}

std::size_t UploadQueueFile::imagePathStart(std::string_view line)
{
    if (line.size() < kPathKey.size())
        return std::string_view::npos;
    for (std::size_t at = 0; at + kPathKey.size() <= line.size(); ++at) {
        std::size_t i = 0;
        while (i < kPathKey.size() && asciiLower(line[at + i]) == asciiLower(kPathKey[i]))
            ++i;
        if (i == kPathKey.size())
            return at + kPathKey.size();
    }
    return std::string_view::npos;
}

std::optional<UploadQueueFile::Entry> UploadQueueFile::parse(const std::string& line)
{
    if (line.rfind(kEventKey, 0) != 0)
        return std::nullopt;
    const std::size_t idsFrom = std::char_traits<char>::length(kEventKey);
    const std::size_t pathFrom = imagePathStart(line);
    if (pathFrom == std::string::npos || line.compare(pathFrom - kPathKey.size(), kPathKey.size(), kPathKey) != 0)
        return std::nullopt;
    const std::size_t path = pathFrom - kPathKey.size();
    const std::size_t middle = line.find("<sp>", idsFrom);
    if (middle == std::string::npos || middle >= path)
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
    entry.imagePath = line.substr(pathFrom);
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

bool UploadQueueFile::readsBackWhole(const std::string& imagePath)
{
    return framework::Trim(imagePath) == imagePath;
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

UploadQueueFile::Result UploadQueueFile::merge(const std::vector<std::string>& newLines)
{
    const Place place = mergePlace(newLines);
    if (place.notThere)
        return *place.notThere;
    return resultOf(framework::rewriteFile(
        place.queuePath, place.twinPath, [&newLines](const std::string& current) { return withNewLines(current, newLines); },
        QueueFiles::fileMode, framework::IfMissing::Create));
}

namespace {

// An outcome known without writing, still answered in its turn behind what
// the writer has queued, and where the caller asked for it.
void answerInTurn(std::function<void(const Result&)> done, Result result, framework::Delivery delivery)
{
    framework::RewriteQueue::submit(
        {}, {}, 0, nullptr,
        [done = std::move(done), result = std::move(result)](const framework::RewriteResult&) {
            if (done)
                done(result);
        },
        framework::IfMissing::Fail, framework::FolderSync::Now, delivery);
}

void mergeAndTell(std::vector<std::string> newLines, std::function<void(const Result&)> done,
                  framework::Delivery delivery)
{
    Place place = mergePlace(newLines);
    if (place.notThere) {
        answerInTurn(std::move(done), *place.notThere, delivery);
        return;
    }
    framework::RewriteQueue::submit(
        std::move(place.queuePath), std::move(place.twinPath), QueueFiles::fileMode,
        [added = std::move(newLines)](const std::string& current) { return withNewLines(current, added); },
        [done = std::move(done)](const framework::RewriteResult& rewrite) {
            if (done)
                done(resultOf(rewrite));
        },
        framework::IfMissing::Create, framework::FolderSync::Now, delivery);
}

} // namespace

void UploadQueueFile::mergeLater(std::vector<std::string> newLines, std::function<void(const Result&)> done)
{
    mergeAndTell(std::move(newLines), std::move(done), framework::Delivery::EventLoop);
}

void UploadQueueFile::mergeLaterOnWriter(std::vector<std::string> newLines, std::function<void(const Result&)> done)
{
    mergeAndTell(std::move(newLines), std::move(done), framework::Delivery::Writer);
}

UploadQueueFile::Result UploadQueueFile::remove(const std::string& gone)
{
    return removeLines({gone});
}

namespace {

void removeAndTell(const std::string& gone, std::function<void(const Result&)> done, framework::Delivery delivery)
{
    // The file is looked up on the writer, in the removal's turn: a running
    // upload asks for a removal after every registration, and its channel
    // (holding the job's lock) spends nothing on the look-up's paths and
    // status calls. What the look-up found there, when it found no file, is
    // the outcome: set on the writer's thread before the outcome is
    // delivered, and read only by that delivery.
    auto notThere = std::make_shared<std::optional<Result>>();
    // A removal that a power cut undoes lists a registered image again, for
    // a resume to send once more; it never loses a line. The program's own
    // death undoes nothing. So the removal is made durable once the writer
    // is idle, or a second later at most.
    framework::RewriteQueue::submitRemoval(
        [notThere]() -> std::optional<framework::RewriteQueue::Place> {
            Place place = existingQueue();
            if (place.notThere) {
                *notThere = std::move(place.notThere);
                return std::nullopt;
            }
            return framework::RewriteQueue::Place{std::move(place.queuePath), std::move(place.twinPath)};
        },
        QueueFiles::fileMode, gone, erasableQueueLines(),
        [done = std::move(done), notThere](const framework::RewriteResult& removal) {
            if (done)
                done(*notThere ? **notThere : resultOf(removal));
        },
        delivery);
}

} // namespace

void UploadQueueFile::removeLater(const std::string& gone, std::function<void(const Result&)> done)
{
    removeAndTell(gone, std::move(done), framework::Delivery::EventLoop);
}

void UploadQueueFile::removeLaterOnWriter(const std::string& gone, std::function<void(const Result&)> done)
{
    removeAndTell(gone, std::move(done), framework::Delivery::Writer);
}

std::optional<framework::LineErasure> UploadQueueFile::erasureOf(std::string_view line)
{
    // Only a line this program reads as an image, with no separator in its
    // path: every reader, older programs' too, splits a line at each "<sp>",
    // and with two left a path holding one would read as another path.
    if (separatorsIn(line) != 2 || !parse(std::string(line)))
        return std::nullopt;
    // The first separator: blanked, the ids before the path no longer make
    // two fields, for this program's reader and for those that split the
    // whole line. The path's bytes are never touched, so no state of the
    // write, whole or in part, can name another file; and every byte of it
    // alone breaks the separator.
    return framework::LineErasure{line.find(kSeparator), std::string(kSeparator.size(), kBlank)};
}

bool UploadQueueFile::isRemovedInPlace(std::string_view line)
{
    const std::string_view eventKey = kEventKey;
    if (!line.starts_with(eventKey))
        return false;
    std::size_t at = eventKey.size();
    if (at < line.size() && line[at] == '-')
        ++at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at + kSeparator.size() > line.size())
        return false;
    // Where the first separator was: each byte either as it was or blanked,
    // and at least one blanked; with the separator back, a line that a
    // removal in place takes.
    std::string whole(line);
    bool blanked = false;
    for (std::size_t i = 0; i < kSeparator.size(); ++i) {
        const char c = line[at + i];
        if (c == kSeparator[i])
            continue;
        if (c != kBlank)
            return false;
        blanked = true;
        whole[at + i] = kSeparator[i];
    }
    if (!blanked)
        return false;
    const auto erasure = erasureOf(whole);
    return erasure && erasure->from == at;
}

UploadQueueFile::Result UploadQueueFile::removeLines(const std::vector<std::string>& gone)
{
    return rewriteExisting(existingQueue(),
                           [&gone](const std::string& current) { return withoutLastEqual(current, gone); });
}

UploadQueueFile::Result UploadQueueFile::clear()
{
    const Place place = existingQueue();
    if (place.notThere)
        return *place.notThere;
    // Nothing of the old content is needed: even a file that cannot be read is emptied.
    framework::RewriteOptions options;
    options.twinPath = place.twinPath;
    options.mode = QueueFiles::fileMode;
    return resultOf(framework::rewriteFile(place.queuePath, std::string(), options));
}

std::vector<std::string> UploadQueueFile::lines()
{
    framework::RewriteQueue::waitUntilWritten();
    const auto file = queueFile();
    if (!file || !file->Exists() || file->Directory())
        return {};
    // A link or another user's file in the queue's place names images the
    // user never chose.
    const auto stream = file->OpenOwnTextFile();
    if (!stream)
        return {};
    const std::string text = stream->ReadAll();
    const std::vector<std::string_view> views = linesOf(text);
    std::vector<std::string> out(views.begin(), views.end());
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const std::string& line) { return framework::Trim(line).empty(); }),
              out.end());
    return out;
}

