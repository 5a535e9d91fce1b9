#pragma once

#include <memory>
#include <string>

class WindowUpload;

namespace testsupport {

// An accepted login as the product makes it: a login window (the open one,
// or a new one) with the account typed and Remember unticked judges the
// service's reply `reply` with its own rules and, when it accepts it, hands
// over to the main window and closes. Returns the main window that took
// over, or null when the reply was not accepted.
std::shared_ptr<WindowUpload> acceptLogin(const std::string& account, const std::string& reply = "1");

} // namespace testsupport
