#pragma once

#include "common/UploadFileTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// The checks an upload job applies to what the service answers.
namespace transfer {

// A name the service issued may go into a storage key, a form and a query
// only when it is made of letters, digits, '-', '_' and '.'.
bool isSafeServiceName(std::string_view name);

// A registration reply counts only when it says success and not failure.
bool isRegistrationSuccess(std::string_view reply);

// What the service answers when the very name asked about is registered
// already: a registration asked again after its reply was lost.
inline constexpr const char* kRegisteredAlready = "this file is registered already";
bool isRegisteredAlready(std::string_view reply);

// The largest image the program sends, as the scan at Upload allows.
using UploadFileTypes::kMaxImageBytes;

} // namespace transfer
