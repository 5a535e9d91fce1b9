/*
 * Writes to a file descriptor it owns and keeps the first error in error_, after which Write and
 * Flush fail without touching the file. Close still releases the descriptor then, and may be
 * called again.
 */
#include "framework/TextOutputStream.h"

#include "framework/Text.h"
#include "framework/private/Posix.h"

#include <cerrno>
#include <unistd.h>

namespace framework {

TextOutputStream::TextOutputStream(int fd)
    : fd_(fd)
{
}

TextOutputStream::~TextOutputStream()
{
    Close();
}

bool TextOutputStream::Write(std::string_view text)
{
    // Writing after Close records EBADF, so a repeated Close then returns false too.
    if (fd_ < 0 && error_ == 0)
        error_ = EBADF;
    if (error_ != 0)
        return false;
    if (!detail::writeAll(fd_, text)) {
        error_ = errno;
        return false;
    }
    return true;
}

bool TextOutputStream::WriteLine(std::string_view text)
{
    std::string line(text);
    line += EndOfLine();
    return Write(line);
}

bool TextOutputStream::Flush()
{
    if (fd_ < 0 || error_ != 0)
        return false;
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool TextOutputStream::Close()
{
    if (fd_ < 0)
        return error_ == 0;
    if (::close(fd_) != 0 && error_ == 0)
        error_ = errno;
    // Cleared even when close fails, so the destructor does not close the same number twice.
    fd_ = -1;
    return error_ == 0;
}

} // namespace framework
