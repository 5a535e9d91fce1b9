#pragma once

#include <string_view>

// Every request path the stand-in answers, in one place, spelled exactly as
// the uploader sends them.
namespace standin::paths {

// Web endpoint: parameters in the query, plain-text replies.
inline constexpr std::string_view kPhotographerAjax = "/gallery/photographer/ajax";
inline constexpr std::string_view kGetEvents = "/gallery/event_handler/get_events";
inline constexpr std::string_view kGetColGroups = "/gallery/event_handler/get_colgroups";
inline constexpr std::string_view kGetCatGroups = "/gallery/event_handler/get_catgroups";
inline constexpr std::string_view kGetSignature = "/gallery/event_handler/getsignature";
inline constexpr std::string_view kGetUniqueFileName = "/gallery/event_handler/getUniqueFileName";
inline constexpr std::string_view kNewUpload = "/gallery/event_handler/newupload";
inline constexpr std::string_view kGetEventName = "/gallery/event_handler/geteventname";
inline constexpr std::string_view kGetColName = "/gallery/event_handler/getcolname";
inline constexpr std::string_view kGetCatName = "/gallery/event_handler/getcatname";
inline constexpr std::string_view kCreateNewEventDashboard = "/gallery/event_handler/create_new_event_dashboard";
inline constexpr std::string_view kCreateNewEvent = "/gallery/event_handler/create_new_event";
inline constexpr std::string_view kCreateNewCol = "/gallery/event_handler/create_new_col";
inline constexpr std::string_view kCreateNewCat = "/gallery/event_handler/create_new_cat";
inline constexpr std::string_view kForgotPassword = "/gallery/event_handler/forgot_password";
inline constexpr std::string_view kVersionCheck = "/gallery/account_check/check_plinthwayuploader_version";

// The two flags of the photographer's ajax path.
inline constexpr std::string_view kFlagLogin = "login_check";
inline constexpr std::string_view kFlagDataUsage = "check_data_usage";

// Storage endpoint: the browser-based form post goes to the root.
inline constexpr std::string_view kStorage = "/";

// Installer download and the pages a browser opens.
inline constexpr std::string_view kInstallerArchive = "/plugins/plinthwayuploader.dmg.zip";
inline constexpr std::string_view kInstallerImageName = "plinthwayuploader.dmg";
inline constexpr std::string_view kHomePage = "/";
inline constexpr std::string_view kTemporaryEventsHelp = "/knowledgebase/261";
inline constexpr std::string_view kRegistrationPage = "/registration/";

} // namespace standin::paths
