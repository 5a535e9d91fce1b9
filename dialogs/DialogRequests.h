#pragma once

#include <string>
#include <string_view>

// The service requests the dialogs send and the pages they point to. Every
// address is on the service's web endpoint of the settings.
namespace dialogs {

inline constexpr std::string_view kForgotPassword = "/gallery/event_handler/forgot_password";
inline constexpr std::string_view kCreateNewEventDashboard = "/gallery/event_handler/create_new_event_dashboard";
inline constexpr std::string_view kCreateNewCol = "/gallery/event_handler/create_new_col";
inline constexpr std::string_view kCreateNewCat = "/gallery/event_handler/create_new_cat";

// The help page on temporary events.
inline constexpr std::string_view kTemporaryEventsHelp = "/knowledgebase/261";

// Where the forgotten-details dialog sends people who need more help.
inline constexpr std::string_view kSupportEmail = "support@venmarch.com";

// The service's web endpoint followed by `pathAndQuery`.
std::string webUrl(std::string_view pathAndQuery);

} // namespace dialogs
