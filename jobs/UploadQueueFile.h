#pragma once

#include "framework/RewriteQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {
class FolderItem;
}

// The upload queue file: "incompleteUploads.txt" in the folder
// "VNMPlinthwayUploads" of the user's Documents folder, one line for every
// image of a started job that the service has not registered yet, so that
// unfinished jobs can be resumed after the next login.
//
// This class is the file's one owner: every writer (a starting job, a
// registration, the resume, Clear Queue) and every reader goes through the
// operations below, which find the file in one place. Every change applies
// to the file's content as it is at that moment, so no writer ever replaces
// another's lines with an older copy: a registration's removal overwrites
// its line's first "<sp>" in place, so that the line names no image for any
// reader, and every other change is one atomic rewrite through
// "incompleteUploads_temp.txt", which also drops the lines so removed.
// Lines and paths compare byte for byte; readers take LF, CRLF and CR line
// ends.
class UploadQueueFile final {
public:
    UploadQueueFile() = delete;

    // Which kind of id a line's middle field holds.
    enum class Group { Collection, Category };
    // Collection ids that stand for an event's built-in collections.
    static constexpr std::int32_t kFavourites = -1;
    static constexpr std::int32_t kAllImages = -2;

    struct Entry final {
        std::int32_t eventId = 0;
        Group group = Group::Collection;
        std::int32_t id = 0;
        std::string imagePath;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    struct [[nodiscard]] Result final {
        enum class Status {
            Written,
            Unchanged,          // nothing to write: no lines, no queue file, or a folder in its place
            NoDocumentsFolder,  // the platform names no Documents folder (or, for a removal, it is missing)
            NoFolder,           // "VNMPlinthwayUploads" is missing and cannot be made
            Failed,             // the rewrite failed; the file keeps its old content
        };
        Status status = Status::Written;
        std::string message;
        // Why, in a few words a user can act on ("the disk is full"); empty
        // when it worked or the system gave no such reason.
        std::string reason;
        bool ok() const { return status == Status::Written || status == Status::Unchanged; }
    };

    // "event_id=12<sp>cat_id=5<sp>imagePath=/home/me/x.jpg"
    static std::string line(std::int32_t eventId, Group group, std::int32_t id, const std::string& imagePath);
    static std::optional<Entry> parse(const std::string& line);
    // Where a line's image path begins: just after its first "<sp>imagePath="
    // (any letter case), so that a path holding "<sp>" stays whole; npos
    // when the line has no such field.
    static std::size_t imagePathStart(std::string_view line);
    // A path with a line break in it cannot be written as one line.
    static bool fitsOnOneLine(const std::string& imagePath);
    // A path with white space at an end is read back trimmed, as another
    // path: the resume would take it for another file.
    static bool readsBackWhole(const std::string& imagePath);

    // The working folder (it need not exist); nil without a Documents folder.
    static std::shared_ptr<framework::FolderItem> folder();

    // A starting job: adds, after the lines already there, each of `lines`
    // that the file does not hold yet (a line given twice is added twice).
    // Makes the folder (mode 0700) and the file (0600) when they are missing;
    // a missing file is made even for no lines.
    static Result merge(const std::vector<std::string>& lines);
    // The same merge, written on the background writer (a missing file is
    // made there too; only a missing folder is made at once), so that the
    // caller never waits for the disk. Removals asked for later are written
    // after it. `done` gets the outcome later, from the event loop, in every
    // case: once the lines are in the file, or why they are not. Until then
    // a crash leaves them out, so the caller registers none of their images
    // before.
    static void mergeLater(std::vector<std::string> lines, std::function<void(const Result&)> done);
    // The same merge, with `done` run on the background writer's own thread
    // (as removeLaterOnWriter's).
    static void mergeLaterOnWriter(std::vector<std::string> lines, std::function<void(const Result&)> done);
    // A registered image: removes the last line equal to `line`; never makes
    // the folder or the file.
    static Result remove(const std::string& line);
    // The same removal, written on the background writer (framework/
    // RewriteQueue.h) so that the caller never waits for the disk, and in
    // place: the writer keeps the file's lines in memory and blanks the
    // line's first "<sp>" (erasureOf), a few bytes whatever the file's
    // length; once such lines are half the file, a rewrite drops them. A
    // line that cannot be blanked so goes by a rewrite. `done` gets the
    // outcome later, from the event loop, once the line no longer names its
    // image in the file. Where the file is (and whether there is one) is
    // looked up on the writer in the removal's turn, so the file is the one
    // the writes asked for before it left; an outcome known without writing
    // comes through `done` too.
    static void removeLater(const std::string& line, std::function<void(const Result&)> done);
    // The same removal, with `done` run on the background writer's own
    // thread as soon as the line is unusable in the file (or why it is
    // not), so that a caller whose next step needs no event loop hears of
    // it without a hand-over. `done` must be quick and must not wait for the
    // writer; it may ask for further writes.
    static void removeLaterOnWriter(const std::string& line, std::function<void(const Result&)> done);
    // What a removal in place writes over `line` so that no reader takes it
    // for an image any more: its first "<sp>" blanked. None for a line that
    // is not a queue line or whose path holds "<sp>" itself; such a line
    // goes by a rewrite of the file.
    static std::optional<framework::LineErasure> erasureOf(std::string_view line);
    // Whether `line` is one that a removal in place left, whole or cut
    // short by a torn write: it names no image, and the next rewrite drops it.
    static bool isRemovedInPlace(std::string_view line);
    // The resume's drops: each of `lines` takes the last equal line out of
    // the file as it is now, so that what other writers did since the
    // resume read the file stays as they left it. Never makes the file.
    static Result removeLines(const std::vector<std::string>& lines);
    // Clear Queue: empties an existing queue file; never makes one.
    static Result clear();
    // The lines in the file once every removal asked for is written, blank
    // ones and those removed in place left out; none when it is missing,
    // unreadable, a link or another user's file. No change is built on such
    // a file either: it fails.
    static std::vector<std::string> lines();

private:
    static std::shared_ptr<framework::FolderItem> queueFile();
};
