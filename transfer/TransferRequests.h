#pragma once

#include <string>
#include <string_view>

// The checks an upload job applies to what the service answers.
namespace transfer {

// A name the service issued may go into a storage key, a form and a query
// only when it is made of letters, digits, '-', '_' and '.'.
bool isSafeServiceName(std::string_view name);

// A registration reply counts only when it says success and not failure.
bool isRegistrationSuccess(std::string_view reply);

} // namespace transfer
