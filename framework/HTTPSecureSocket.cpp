/*
 * Turns Secure on at construction; everything else comes from HTTPSocket.
 */
#include "framework/HTTPSecureSocket.h"

namespace framework {

HTTPSecureSocket::HTTPSecureSocket()
{
    setSecure(true);
}

} // namespace framework
