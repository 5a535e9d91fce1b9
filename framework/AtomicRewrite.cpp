#include "framework/AtomicRewrite.h"

#include "framework/RewriteQueue.h"

#include "framework/Text.h"
#include "framework/private/BackgroundClose.h"
#include "framework/private/Posix.h"
#include "framework/private/RenameOrder.h"
#include "framework/private/RewriteSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framework {

namespace {

using Status = RewriteResult::Status;

RewriteResult failure(Status status, std::string_view what, const std::string& path, int code)
{
    return detail::rewriteFailure(status, what, path, code);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the rename itself durable. A folder that cannot be synced does not
// undo the replace, which has happened; so this is best effort.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

RewriteResult writeTwin(const std::string& twin, const std::string& content, int mode, bool flush)
{
    struct stat existing {};
    if (::lstat(twin.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return failure(Status::TwinUnusable, "The temporary file's place is taken by a folder", twin, EISDIR);
        if (::unlink(twin.c_str()) != 0)
            return failure(Status::TwinUnusable, "A stale temporary file cannot be removed", twin, errno);
    }
    // O_EXCL with O_NOFOLLOW: the twin is always a new file of our own, never
    // something that appeared in its place.
    const int fd = ::open(twin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return failure(Status::CreateFailed, "The temporary file cannot be created", twin, errno);

    auto fail = [&](Status status, std::string_view what, int code) {
        ::close(fd);
        ::unlink(twin.c_str());
        return failure(status, what, twin, code);
    };
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return fail(Status::WriteFailed, "The temporary file's permissions cannot be set", errno);
    if (!detail::writeAll(fd, content))
        return fail(Status::WriteFailed, "The temporary file cannot be written", errno);
    if (flush && ::fsync(fd) != 0)
        return fail(Status::WriteFailed, "The temporary file cannot be flushed", errno);

    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return fail(Status::VerifyFailed, "The temporary file cannot be checked", errno);
    if (static_cast<std::uint64_t>(written.st_size) != content.size())
        return fail(Status::VerifyFailed, "The temporary file has the wrong size", EIO);
    std::string readBack;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !detail::readToEnd(fd, readBack))
        return fail(Status::VerifyFailed, "The temporary file cannot be read back", errno);
    if (readBack != content)
        return fail(Status::VerifyFailed, "The temporary file does not hold what was written", EIO);

    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(twin.c_str());
        return failure(Status::WriteFailed, "The temporary file cannot be closed", twin, code);
    }
    return {};
}

// A rename made durable later replaces the file with a twin that is not
// flushed first where the file system itself writes the twin's data out
// before the rename: a power cut then brings back the old file or the new
// one, whole, as it would with the flush, and the flush (most of a rewrite's
// time) is saved. The program's own death never needs it: the page cache
// outlives the process.
bool twinNeedsFlush(const std::string& target, FolderSync folderSync, bool replacesFile)
{
    return folderSync == FolderSync::Now || !replacesFile || !detail::folderOrdersReplacingRename(folderOf(target));
}

// A hold on the file being replaced, given up once the rename is done: the
// file's blocks are then freed by the last close, on the background closer,
// and not by the rename itself.
class OldFileHold final {
public:
    explicit OldFileHold(int fd) : fd_(fd) {}
    OldFileHold(const OldFileHold&) = delete;
    OldFileHold& operator=(const OldFileHold&) = delete;
    ~OldFileHold() { detail::closeInBackground(fd_); }

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Holds the file at path, if it is a file there; no hold otherwise.
OldFileHold holdOldFile(const std::string& path)
{
    return OldFileHold(detail::openRegularForReading(path, O_NOFOLLOW));
}

RewriteResult replaceWith(const std::string& target, const std::string& twin, const std::string& content, int mode,
                          const OldFileHold& old, FolderSync folderSync = FolderSync::Now)
{
    if (twin == target)
        return failure(Status::TwinUnusable, "The temporary file cannot be the file itself", twin, EINVAL);
    if (RewriteResult written = writeTwin(twin, content, mode, twinNeedsFlush(target, folderSync, old.held()));
        !written.ok())
        return written;
    const bool renamed = ::rename(twin.c_str(), target.c_str()) == 0;
    const int code = errno;
    // Even a rename that reports a failure may have happened.
    detail::countReplacement();
    if (!renamed) {
        ::unlink(twin.c_str());
        return failure(Status::ReplaceFailed, "The file cannot be replaced", target, code);
    }
    if (folderSync == FolderSync::Now)
        syncFolder(folderOf(target));
    return {};
}

} // namespace

void syncFolderOf(const std::string& path)
{
    syncFolder(folderOf(path));
}

std::string defaultTwinPath(const std::string& targetPath)
{
    const std::size_t slash = targetPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = targetPath.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return targetPath + "_temp";
    return targetPath.substr(0, dot) + "_temp" + targetPath.substr(dot);
}

RewriteResult rewriteFile(const std::string& targetPath, const std::string& content, const RewriteOptions& options)
{
    RewriteQueue::waitUntilWritten();
    std::lock_guard lock(detail::rewriteMutex());
    const std::string twin = options.twinPath.empty() ? defaultTwinPath(targetPath) : options.twinPath;
    return replaceWith(targetPath, twin, content, options.mode, holdOldFile(targetPath));
}

RewriteResult rewriteFile(const std::string& targetPath, const std::string& twinPath,
                          const std::function<std::string(const std::string&)>& change, int mode, IfMissing ifMissing,
                          FolderSync folderSync)
{
    RewriteQueue::waitUntilWritten();
    std::lock_guard lock(detail::rewriteMutex());
    const std::string twin = twinPath.empty() ? defaultTwinPath(targetPath) : twinPath;
    struct stat info {};
    if (::lstat(targetPath.c_str(), &info) != 0) {
        const int missing = errno;
        if (missing == ENOENT && ifMissing == IfMissing::Create)
            return replaceWith(targetPath, twin, change(std::string()), mode, OldFileHold(-1));
        return failure(missing == ENOENT ? Status::TargetMissing : Status::ReadFailed, "The file cannot be read",
                       targetPath, missing);
    }
    // The descriptor the content is read through is the hold on the old file.
    // What the change builds on is the user's own file, never what a link in
    // its place names nor what another user put there.
    const OldFileHold old(detail::openOwnRegularForReading(targetPath));
    if (!old.held())
        return failure(Status::ReadFailed, "The file cannot be read", targetPath, errno);
    std::string current;
    if (!detail::readToEnd(old.fd(), current))
        return failure(Status::ReadFailed, "The file cannot be read", targetPath, errno);

    return replaceWith(targetPath, twin, change(NormalizeLineEnds(current)), mode, old, folderSync);
}

} // namespace framework
