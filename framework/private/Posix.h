#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace framework::detail {

// write() until everything is written; false with errno set on failure.
bool writeAll(int fd, std::string_view data);
// read() until end of file, appending to out; false with errno set on failure.
bool readToEnd(int fd, std::string& out);
// Up to count bytes (fewer only at end of file).
bool readUpTo(int fd, std::uint64_t count, std::string& out);
// "what: path: reason" for errno code.
std::string describeError(std::string_view what, std::string_view path, int code);
// Opens a file for reading; only regular files, so that a folder or a pipe
// never blocks or fails later. -1 with errno set on failure.
int openRegularForReading(const std::string& path, int extraFlags = 0);
// The same for a file that another user could have put in place: only a
// regular file at the path itself (a link there gives ELOOP) that belongs to
// the user the program runs as (another's gives EPERM).
int openOwnRegularForReading(const std::string& path);
// Opens a regular file for reading only when no symbolic link lies on its
// way below `folder`, which is itself taken as named, links and all ("/" when
// empty, so that no link anywhere is followed). -1 with errno set on failure:
// ELOOP for a link on the way, EINVAL for a path outside the folder.
int openRegularBelow(const std::string& folder, const std::string& path);
// The same way down from an open folder, one name at a time, for kernels
// without openat2; `relative` names the file from that folder.
int openRegularByWalk(int folderFd, std::string_view relative);
// Back to blocking I/O once a file is open: O_NONBLOCK is there only so that
// opening a FIFO cannot hang.
bool clearNonBlocking(int fd);

} // namespace framework::detail
