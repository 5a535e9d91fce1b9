/*
 * Reads and writes through a file descriptor that the stream owns; -1 marks it closed. A failed
 * read, write or flush sets a flag that is not cleared here, so Close() can report at the end
 * whether everything went well. lastError_ keeps only the latest failure's code.
 */
#include "framework/BinaryStream.h"

#include "framework/private/Posix.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace framework {

BinaryStream::BinaryStream(int fd, bool writable)
    : fd_(fd)
    , writable_(writable)
{
}

BinaryStream::~BinaryStream()
{
    Close();
}

std::string BinaryStream::Read(std::uint64_t count)
{
    std::string bytes;
    if (fd_ < 0) {
        readError_ = true;
        lastError_ = EBADF;
        return bytes;
    }
    if (!detail::readUpTo(fd_, count, bytes)) {
        readError_ = true;
        lastError_ = errno;
    }
    return bytes;
}

std::string BinaryStream::ReadAll()
{
    const std::uint64_t length = Length();
    const std::uint64_t position = Position();
    // At position 40 of 100 this asks for 60 bytes; past the end it asks for 0, where the unsigned
    // subtraction would wrap.
    return Read(length > position ? length - position : 0);
}

bool BinaryStream::Write(std::string_view bytes)
{
    if (fd_ < 0 || !writable_) {
        writeError_ = true;
        lastError_ = fd_ < 0 ? EBADF : EPERM;
        return false;
    }
    if (!detail::writeAll(fd_, bytes)) {
        writeError_ = true;
        lastError_ = errno;
        return false;
    }
    return true;
}

std::uint64_t BinaryStream::Length() const
{
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint64_t BinaryStream::Position() const
{
    if (fd_ < 0)
        return 0;
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

bool BinaryStream::setPosition(std::uint64_t position)
{
    // off_t is signed, so a larger position would turn negative in the cast.
    if (fd_ < 0 || position > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool BinaryStream::Flush()
{
    if (fd_ < 0)
        return false;
    // A read-only stream has nothing to sync and succeeds.
    if (writable_ && ::fsync(fd_) != 0) {
        writeError_ = true;
        lastError_ = errno;
        return false;
    }
    return true;
}

bool BinaryStream::Close()
{
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && writable_) {
            writeError_ = true;
            lastError_ = errno;
        }
        // Cleared even when close() failed, because the number may already belong to another file.
        // A second Close(), such as the destructor's, then only repeats the result.
        fd_ = -1;
    }
    return !readError_ && !writeError_;
}

} // namespace framework
