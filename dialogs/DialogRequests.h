#pragma once

#include <string_view>

namespace dialogs {

// Where the forgotten-details dialog sends people who need more help.
inline constexpr std::string_view kSupportEmail = "support@venmarch.com";

} // namespace dialogs
