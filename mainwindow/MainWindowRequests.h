#pragma once

#include <string>
#include <string_view>

// The service requests the main window sends, and the installer's address.
namespace mainwindow {

inline constexpr std::string_view kVersionCheck = "/gallery/account_check/check_plinthwayuploader_version";
inline constexpr std::string_view kGetEvents = "/gallery/event_handler/get_events";
inline constexpr std::string_view kGetColGroups = "/gallery/event_handler/get_colgroups";
inline constexpr std::string_view kGetCatGroups = "/gallery/event_handler/get_catgroups";
inline constexpr std::string_view kGetSignature = "/gallery/event_handler/getsignature";
inline constexpr std::string_view kPhotographerAjax = "/gallery/photographer/ajax";
inline constexpr std::string_view kCreateNewEvent = "/gallery/event_handler/create_new_event";
inline constexpr std::string_view kCreateNewCol = "/gallery/event_handler/create_new_col";

inline constexpr std::string_view kInstallerArchive = "/plugins/plinthwayuploader.dmg.zip";
inline constexpr std::string_view kRegistrationPage = "/registration/";

// The service's web endpoint followed by `pathAndQuery`.
std::string webUrl(std::string_view pathAndQuery);
// A base address setting without its trailing "/".
std::string baseAddress(const std::string& setting);

} // namespace mainwindow
