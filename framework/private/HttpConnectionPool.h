#pragma once

#include "framework/private/HttpConnection.h"

#include <memory>

namespace framework::detail {

// The idle kept-alive connections of all HTTP clients of the process. A
// request takes an idle connection to its target when there is one (the one
// used last first, whose thread and whose server are still warm) and gives
// it back once its response is complete; a connection is never shared while
// a request is on it, so no client ever waits behind another. Interface
// thread only.
class HttpConnectionPool final {
public:
    HttpConnectionPool() = delete;

    // An idle connection that serves the target, or a new one.
    static std::shared_ptr<HttpConnection> take(const HttpTarget& target);
    // Keeps the connection for the next request to its target; beyond a few
    // idle ones per target the oldest is closed.
    static void giveBack(std::shared_ptr<HttpConnection> connection);
};

// At the end of the program: closes the idle connections, cuts off those in
// use and joins every connection's thread. Requests made afterwards open
// new connections.
void closeHttpConnections();

} // namespace framework::detail
