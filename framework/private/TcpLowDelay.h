#pragma once

namespace framework::detail {

// Qt's HTTP connections keep Nagle's algorithm on: a request's later pieces
// (the body after the headers, the last part of a large body) then wait for
// the server's delayed acknowledgement, tens of milliseconds per request.
// The sockets are Qt's own and out of reach, so this switches the delay off
// on every TCP socket of the process that still has it; the HTTP clients
// call it whenever one of their requests opens a connection.
void sendTcpWithoutDelay();

} // namespace framework::detail
