#pragma once

namespace testsupport {

// A TCP socket listening on a free loopback port, which goes into `port`;
// the caller closes it. Closed at once, it names a port nothing listens on.
int loopbackListener(int& port, int backlog = 16);

} // namespace testsupport
