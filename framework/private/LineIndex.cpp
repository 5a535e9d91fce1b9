/*
 * Erases single lines of a text file in place by overwriting some of their bytes, without
 * rewriting the file. A read splits the file into lines and records where the live ones begin; an
 * erasure looks its line up there, compares the bytes on disk with it, writes, and then updates
 * the offsets, the byte counts and the remembered file times. When a check shows that the file
 * differs, the index is marked unread and the next pass loads it again. The counts also tell when
 * enough is erased to make a rewrite worthwhile, and a failed rewrite raises that threshold.
 */
#include "framework/private/LineIndex.h"

#include "framework/private/Posix.h"
#include "framework/private/RewriteSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace framework::detail {

namespace {

using Status = RewriteResult::Status;
using Outcome = LineIndex::Outcome;

Outcome failed(Status status, std::string_view what, const std::string& path, int code)
{
    return {Outcome::Status::Failed, rewriteFailure(status, what, path, code)};
}

// Nanoseconds count as well: two writes within one second may differ in nothing else.
bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Writes all of data at offset; how much went is in `written` either way.
bool writeAllAt(int fd, std::string_view data, std::uint64_t offset, std::size_t& written)
{
    written = 0;
    while (written < data.size()) {
        // A short write goes on where it stopped: of 10 bytes for offset 100, if 4 went, the next
        // call writes 6 at 104.
        const ssize_t n = ::pwrite(fd, data.data() + written, data.size() - written,
                                   static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A call that writes nothing sets no errno, so one is given here; trying again could loop
        // without end.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Reaching the end of the file early is no failure: out is then shorter than count, and the caller
// has to compare its size.
bool readAllAt(int fd, std::uint64_t offset, std::size_t count, std::string& out)
{
    out.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

} // namespace

LineIndex::LineIndex(std::string path, std::shared_ptr<const ErasableLines> lines)
    : path_(std::move(path)), lines_(std::move(lines))
{
}

// The change time is compared too, because a program can set the modification time back but not
// that one so easily.
bool LineIndex::sameFile(const struct stat& now) const
{
    return now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino && now.st_size == identity_.st_size
           && sameTime(now.st_mtim, identity_.st_mtim) && sameTime(now.st_ctim, identity_.st_ctim);
}

void LineIndex::forget()
{
    read_ = false;
    // The keys are views into content_, so the map is emptied before the text they point to.
    live_.clear();
    content_.clear();
    content_.shrink_to_fit();
    liveBytes_ = liveLines_ = erasedBytes_ = compactFrom_ = 0;
}

// Loads the file and rebuilds the index from nothing. On failure the index stays empty and unread,
// so the next erasure tries again.
RewriteResult LineIndex::read()
{
    forget();
    // Only the user's own file, as every rewrite reads it.
    const int fd = openOwnRegularForReading(path_);
    if (fd < 0) {
        const int code = errno;
        return rewriteFailure(code == ENOENT ? Status::TargetMissing : Status::ReadFailed, "The file cannot be read",
                              path_, code);
    }
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && readToEnd(fd, content_);
    // Kept before the close, which may change errno.
    const int code = errno;
    ::close(fd);
    if (!ok) {
        forget();
        return rewriteFailure(Status::ReadFailed, "The file cannot be read", path_, code);
    }
    // These times were taken before the content was read, so a write that came during the reading
    // shows up as a difference at the next check.
    identity_ = info;
    replacements_ = replacements();
    // The length is what was really read, in case the file grew or shrank after fstat.
    identity_.st_size = static_cast<off_t>(content_.size());

    const std::string_view text = content_;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // LF, CR and CRLF each end a line. In "ab\r\ncd\n" the first line begins at 0 and ends at
        // 2, and the pair moves the next begin to 4; the second ends at 6, and begin becomes 7,
        // the size, which stops the loop.
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        std::size_t next = end;
        if (end < text.size()) {
            next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n')
                ++next;
        }
        // Blank lines count as erased, since a rewrite can drop them as well. Without an isErased
        // function they are the only ones.
        if (line.empty() || (lines_->isErased && lines_->isErased(line))) {
            erasedBytes_ += next - begin;
        } else {
            // Offsets are added in file order, so the last one in a list belongs to the last equal
            // line.
            live_[line].push_back(begin);
            // One byte stands for the line end, also where it is CRLF or absent, so this is a
            // close estimate and not an exact size.
            liveBytes_ += line.size() + 1;
            ++liveLines_;
        }
        begin = next;
    }
    read_ = true;
    return {};
}

// Finds the last live copy of the line, checks it on disk and overwrites part of it. The file
// keeps its length, so the offsets of the other lines stay valid.
LineIndex::Outcome LineIndex::erase(const std::string& line, const LineErasure& erasure)
{
    // The new bytes must lie within the line, so that the line ends and the neighbouring lines are
    // left alone.
    if (erasure.bytes.empty() || erasure.from + erasure.bytes.size() > line.size())
        return failed(Status::WriteFailed, "The line cannot be erased so", path_, EINVAL);
    // Held for the whole erasure, so that other holders of this mutex cannot replace the file
    // between the checks and the write.
    std::lock_guard lock(rewriteMutex());
    // A second pass only after the file turned out to differ from what was
    // read: it is read afresh, and then holds or lacks the line as it is.
    for (int pass = 0; pass < 2; ++pass) {
        struct stat now {};
        // lstat does not follow a link, so a link put in the file's place shows up as a different
        // file.
        if (::lstat(path_.c_str(), &now) != 0) {
            const int code = errno;
            return failed(code == ENOENT ? Status::TargetMissing : Status::ReadFailed, "The file cannot be read",
                          path_, code);
        }
        if (!read_ || replacements_ != replacements() || !sameFile(now))
            if (RewriteResult loaded = read(); !loaded.ok())
                return {Outcome::Status::Failed, loaded};
        const auto found = live_.find(line);
        // A line whose copies have all been erased keeps its key with an empty list; that reads as
        // not found, the default status of the outcome.
        if (found == live_.end() || found->second.empty())
            return {};
        const std::uint64_t at = found->second.back();

        // Opened for each erasure and closed right after, so that no file
        // stays open for writing (which would keep its file system from
        // turning read-only); the descriptor must reach the file as read.
        const int fd = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return failed(Status::WriteFailed, "The file cannot be opened for writing", path_, errno);
        // The path may have come to name another file between lstat and open, so the descriptor
        // itself is checked. On a mismatch the next pass reads the file again.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || opened.st_dev != identity_.st_dev || opened.st_ino != identity_.st_ino
            || opened.st_size != identity_.st_size) {
            ::close(fd);
            read_ = false;
            continue;
        }
        // The line and the line ends around it, as read.
        const std::uint64_t from = at > 0 ? at - 1 : 0;
        // For "abc" at 10 in a file of 20 bytes, from is 9 and end is 13; 5 bytes are read, with
        // the line at 1 between its two line ends.
        const std::uint64_t end = at + line.size();
        const bool endsFile = end >= static_cast<std::uint64_t>(identity_.st_size);
        std::string there;
        if (!readAllAt(fd, from, static_cast<std::size_t>(end - from) + (endsFile ? 0 : 1), there)) {
            const int code = errno;
            ::close(fd);
            return failed(Status::ReadFailed, "The file cannot be read", path_, code);
        }
        const std::size_t lineAt = static_cast<std::size_t>(at - from);
        // The line ends are checked as well as the text: if the same bytes had become part of a
        // longer line, writing there would damage that line.
        const bool unchanged = there.size() == lineAt + line.size() + (endsFile ? 0 : 1)
                               && (at == 0 || isLineEnd(there.front()))
                               && std::string_view(there).substr(lineAt, line.size()) == line
                               && (endsFile || isLineEnd(there.back()));
        if (!unchanged) {
            ::close(fd);
            read_ = false;
            continue;
        }

        std::size_t written = 0;
        if (!writeAllAt(fd, erasure.bytes, at + erasure.from, written)) {
            const int code = errno;
            ::close(fd);
            // Whatever part went leaves the line erased already (every part
            // of an erasure does); none leaves the file as it was.
            read_ = false;
            if (written == 0)
                return failed(Status::WriteFailed, "The file cannot be written", path_, code);
            return {Outcome::Status::Erased, {}};
        }
        // The write changed the file's times. Taking over the new ones lets the next erasure
        // recognise the file without reading it again.
        struct stat after {};
        const bool known = ::fstat(fd, &after) == 0;
        if (::close(fd) != 0) {
            // The bytes may not have reached the file (a network file
            // system reports its write at the close); read again to see.
            const int code = errno;
            read_ = false;
            return failed(Status::WriteFailed, "The file cannot be written", path_, code);
        }
        if (known) {
            identity_.st_mtim = after.st_mtim;
            identity_.st_ctim = after.st_ctim;
        } else {
            read_ = false;
        }
        // The text in content_ stays as it was read, since the keys point into it; dropping the
        // offset is what marks this copy as erased.
        found->second.pop_back();
        // Capped at what is left, because an unsigned count would wrap to a huge value below zero.
        liveBytes_ -= std::min<std::uint64_t>(liveBytes_, line.size() + 1);
        erasedBytes_ += line.size() + 1;
        --liveLines_;
        return {Outcome::Status::Erased, {}};
    }
    // Both passes met a changed file, so the caller gets a failure it may try again later.
    return failed(Status::VerifyFailed, "The file changed while it was written", path_, EAGAIN);
}

bool LineIndex::compactionDue() const
{
    // With 600 bytes erased and 500 live a rewrite is due, with 400 erased it is not. When no live
    // line is left, any erased byte will do, as long as the threshold after a failed rewrite is
    // reached.
    return read_ && erasedBytes_ > 0 && erasedBytes_ >= compactFrom_ && (liveLines_ == 0 || erasedBytes_ >= liveBytes_);
}

void LineIndex::compactionFailed()
{
    // The wait grows by half of what is erased, but by at least 4096 bytes: after a failure at
    // 10000 the next try comes at 15000, after one at 1000 at 5096. Reading the file again resets
    // it.
    compactFrom_ = erasedBytes_ + std::max<std::uint64_t>(erasedBytes_ / 2, 4096);
}

} // namespace framework::detail
