#include "framework/private/Posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framework::detail {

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

bool readUpTo(int fd, std::uint64_t count, std::string& out)
{
    char buffer[65536];
    while (count > 0) {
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

int openRegularForReading(const std::string& path, int extraFlags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    if (fd < 0)
        return -1;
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
        errno = code;
        return -1;
    }
    return fd;
}

bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace framework::detail
