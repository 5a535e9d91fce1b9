/*
 * Walks the process's open descriptors through /proc/self/fd, narrows them to IPv4 and IPv6 stream
 * sockets, and sets TCP_NODELAY where it is still off. When the folder cannot be opened nothing
 * changes, and a descriptor that fails a check is passed over.
 */
#include "framework/private/TcpLowDelay.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace framework::detail {

void sendTcpWithoutDelay()
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    // The listing also shows the descriptor that reads it, so that one is skipped below.
    const int own = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat st {};
        if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        int type = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_storage local{};
        socklen_t localSize = sizeof local;
        // Unix-domain sockets can be SOCK_STREAM too, so the address family decides whether a TCP
        // option applies.
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || (local.ss_family != AF_INET && local.ss_family != AF_INET6))
            continue;
        int noDelay = 0;
        size = sizeof noDelay;
        if (::getsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0 && !noDelay) {
            noDelay = 1;
            ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        }
    }
    ::closedir(fds);
}

} // namespace framework::detail
