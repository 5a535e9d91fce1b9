/*
 * Wraps POSIX file calls so that callers get whole reads and writes, and descriptors that are
 * known to be regular files. The opening functions use non-blocking mode, so that a pipe cannot
 * hold them up, then check the type and switch back to blocking. One of them reaches a file below
 * a folder without following links, through openat2 or, where the kernel lacks it, folder by
 * folder. Failures come back as -1 or false with the reason in errno, which is saved around any
 * close.
 */
#include "framework/private/Posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace framework::detail {

// Goes on after short writes and interrupted calls. On failure part of the data may already be in
// the file.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Adds to what out already holds. Reaching the end of the file before count is a success, so the
// caller has to look at the size if it needs the full count.
bool readUpTo(int fd, std::uint64_t count, std::string& out)
{
    char buffer[65536];
    while (count > 0) {
        // A count of 100000 is read as at most 65536 bytes and then, if that block came full, the
        // remaining 34464.
        const std::size_t want = count < sizeof buffer ? static_cast<std::size_t>(count) : sizeof buffer;
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
        count -= static_cast<std::uint64_t>(got);
    }
    return true;
}

bool readToEnd(int fd, std::string& out)
{
    // A limit that no file reaches, so the reading stops at the end of the file.
    return readUpTo(fd, UINT64_MAX, out);
}

std::string describeError(std::string_view what, std::string_view path, int code)
{
    std::string text(what);
    text += ": ";
    text += path;
    text += ": ";
    text += std::strerror(code);
    return text;
}

namespace {

// What every reader asks of a file it has just opened: a regular file, read
// blocking; the descriptor is closed otherwise.
int keepIfRegular(int fd)
{
    struct stat info {};
    int code = 0;
    if (::fstat(fd, &info) != 0)
        code = errno;  // NOLINT(bugprone-branch-clone): each failing call leaves its own reason in errno
    else if (S_ISDIR(info.st_mode))
        code = EISDIR;
    else if (!S_ISREG(info.st_mode))
        code = EINVAL;
    else if (!clearNonBlocking(fd))
        code = errno;
    if (code != 0) {
        ::close(fd);
        // Set after the close, which could otherwise replace the real reason.
        errno = code;
        return -1;
    }
    return fd;
}

constexpr int kReadNoFollow = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

} // namespace

int openRegularForReading(const std::string& path, int extraFlags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    return fd < 0 ? -1 : keepIfRegular(fd);
}

// Opens one name at a time, each relative to the folder opened before it, so that a link at any
// step is refused. The caller keeps folderFd; just the folders opened here are closed here.
int openRegularByWalk(int folderFd, std::string_view relative)
{
    int current = folderFd;
    // Closes the folder reached so far unless it is the caller's, and sets errno last so that the
    // close cannot change it.
    const auto leave = [&](int code) {
        if (current != folderFd)
            ::close(current);
        errno = code;
        return -1;
    };
    std::size_t at = 0;
    while (at < relative.size() && relative[at] == '/')
        ++at;
    if (at == relative.size())
        return leave(EISDIR);
    for (;;) {
        // Without a further slash find gives npos, which min turns into the end of the text. In
        // "a//b" the first name is "a" and next skips to 3; the second is "b", and next is then
        // the size, so "b" is opened as the file.
        const std::size_t end = std::min(relative.find('/', at), relative.size());
        const std::string name(relative.substr(at, end - at));
        std::size_t next = end;
        while (next < relative.size() && relative[next] == '/')
            ++next;
        if (next == relative.size()) {
            const int fd = ::openat(current, name.c_str(), kReadNoFollow);
            if (fd < 0)
                return leave(errno);
            // The file is open, so the last folder is no longer needed; the returned -1 is of no
            // interest here.
            leave(0);
            return keepIfRegular(fd);
        }
        // A folder on the way, never a link to one: O_NOFOLLOW with
        // O_DIRECTORY refuses a link.
        const int folder = ::openat(current, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            // A link refused in this way is reported as ENOTDIR. It becomes ELOOP, the code
            // openat2 gives for a link, so that callers see one reason on both ways.
            int code = errno;
            struct stat info {};
            if (code == ENOTDIR && ::fstatat(current, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(info.st_mode))
                code = ELOOP;
            return leave(code);
        }
        // The next folder was opened relative to this one, so this one can be closed only now.
        if (current != folderFd)
            ::close(current);
        current = folder;
        at = next;
    }
}

int openRegularBelow(const std::string& folder, const std::string& path)
{
    const std::string base = folder.empty() ? std::string("/") : folder;
    // The character after the folder's name must be a slash: with folder "/srv/a" the path
    // "/srv/ab/x" has the same beginning but lies outside.
    const bool inside = base == "/" ? !path.empty() && path.front() == '/'
                                    : path.size() > base.size() && path.compare(0, base.size(), base) == 0
                                          && path[base.size()] == '/';
    if (!inside) {
        errno = EINVAL;
        return -1;
    }
    const std::string relative = path.substr(base == "/" ? 1 : base.size() + 1);
    // Links in the folder's own path are followed; the ban on links begins below it.
    const int folderFd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return -1;
    int fd = -1;
    if (relative.find_first_not_of('/') == std::string::npos) {
        errno = EISDIR;
    } else {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(kReadNoFollow);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        // The kernel refuses a link anywhere in the relative path within this one call. Just
        // ENOSYS, a kernel without the call, leads to the walk; other errors are final.
        fd = static_cast<int>(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
        if (fd >= 0)
            fd = keepIfRegular(fd);
        else if (errno == ENOSYS)
            fd = openRegularByWalk(folderFd, relative);
    }
    const int code = errno;
    ::close(folderFd);
    errno = code;
    return fd;
}

int openOwnRegularForReading(const std::string& path)
{
    const int fd = openRegularForReading(path, O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat info {};
    int code = 0;
    // The owner is asked of the open descriptor and not of the path, so the answer is about the
    // very file that will be read.
    if (::fstat(fd, &info) != 0)
        code = errno;
    else if (info.st_uid != ::geteuid())
        code = EPERM;
    if (code != 0) {
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

bool clearNonBlocking(int fd)
{
    // The other status flags are read first and written back as they were.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace framework::detail
