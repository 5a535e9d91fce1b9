/*
 * Mounts a tmpfs of a given size on a folder and lets the caller run it out of space, free it
 * again, or switch it between read-only and writable. The constructor records whether the mount
 * worked; the later operations check that first and hand back its error if it did not. Filling and
 * freeing share one filler file inside the mount, and the destructor detaches the file system.
 */
#include "harness/SmallDisk.h"

#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace drive {
namespace {

constexpr const char* kFiller = ".filler";

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

SmallDisk::SmallDisk(std::filesystem::path folder, std::uint64_t bytes, int mode)
    : folder_(std::move(folder)), bytes_(bytes), mode_(mode)
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options(false).c_str()) != 0) {
        error_ = systemError("cannot mount a small file system on " + folder_.string());
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree at once, even while a file on it is still open.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

// tmpfs reads its mode option as octal, so 0700 has to be written as "700" and not as its decimal
// value 448.
std::string SmallDisk::options(bool readOnly) const
{
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", mode_);
    return "size=" + std::to_string(bytes_) + ",mode=" + mode + (readOnly ? ",ro" : "");
}

std::string SmallDisk::fill()
{
    if (!mounted_)
        return error_;
    const std::string path = (folder_ / kFiller).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError("cannot make " + path);
    const std::string block(4096, 'x');
    // Down to single bytes, so that not even a short file fits any more.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        // A short or failed write ends the inner loop, and the size is halved: 4096, 2048 and so
        // on down to 1. The last failure is therefore that of a single byte.
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    // Saved before close(), which may change errno.
    const int code = errno;
    ::close(fd);
    if (code != ENOSPC) {
        errno = code;
        return systemError("filling " + path + " stopped before the disk was full");
    }
    return {};
}

std::string SmallDisk::makeRoom()
{
    if (!mounted_)
        return error_;
    const std::string path = (folder_ / kFiller).string();
    // A filler that is not there counts as success, so this may be called without fill() before
    // it.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return systemError("cannot remove " + path);
    return {};
}

std::string SmallDisk::setReadOnly(bool readOnly)
{
    if (!mounted_)
        return error_;
    // A file open for writing at that moment keeps a mount from turning
    // read-only; the program opens and closes its files quickly.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        // Size and mode are given again so that the remount keeps them. With 200 attempts 5 ms
        // apart, a busy mount is given about a second.
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options(readOnly).c_str()) == 0)
            return {};
        if (errno != EBUSY)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return systemError(std::string("cannot mount ") + folder_.string() + (readOnly ? " read-only" : " writable"));
}

} // namespace drive
