#pragma once

#include "framework/HTTPSocket.h"

namespace framework {

// The HTTP client that sends every request over TLS, http:// URLs included.
class HTTPSecureSocket final : public HTTPSocket {
public:
    HTTPSecureSocket();
};

} // namespace framework
