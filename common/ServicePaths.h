#pragma once

#include <string>
#include <string_view>

// Every address the program talks to, in one place: the service's request
// paths (each sender adds its query values, percent-encoded once), the pages
// of the service and the maker's site, and the full addresses built from the
// settings.
namespace ServicePaths {

// Shown when a request to the service got no answer within its time-out and
// nothing else would tell the user.
inline constexpr const char* kNoAnswer =
    "Venmarch Plinthway did not answer. Please check your internet connection and try again.";
// Shown at once when no connection to the service could be made, where
// nothing else would tell the user.
inline constexpr const char* kNotReached =
    "Venmarch Plinthway could not be reached. Please check your internet connection and try again.";
// The same when the connection was made but the service's certificate (or
// the name it was issued for) failed verification.
inline constexpr const char* kCertificateNotVerified =
    "Venmarch Plinthway could not be reached: the service's certificate could not be verified.";

// The service's web endpoint.
inline constexpr std::string_view photographerAjax = "/gallery/photographer/ajax";
inline constexpr std::string_view versionCheck = "/gallery/account_check/check_plinthwayuploader_version";
inline constexpr std::string_view getEvents = "/gallery/event_handler/get_events";
inline constexpr std::string_view getColGroups = "/gallery/event_handler/get_colgroups";
inline constexpr std::string_view getCatGroups = "/gallery/event_handler/get_catgroups";
inline constexpr std::string_view getSignature = "/gallery/event_handler/getsignature";
inline constexpr std::string_view getUniqueFileName = "/gallery/event_handler/getUniqueFileName";
inline constexpr std::string_view newUpload = "/gallery/event_handler/newupload";
inline constexpr std::string_view getEventName = "/gallery/event_handler/geteventname";
inline constexpr std::string_view getColName = "/gallery/event_handler/getcolname";
inline constexpr std::string_view getCatName = "/gallery/event_handler/getcatname";
inline constexpr std::string_view createNewEvent = "/gallery/event_handler/create_new_event";
inline constexpr std::string_view createNewEventDashboard = "/gallery/event_handler/create_new_event_dashboard";
inline constexpr std::string_view createNewCol = "/gallery/event_handler/create_new_col";
inline constexpr std::string_view createNewCat = "/gallery/event_handler/create_new_cat";
inline constexpr std::string_view forgotPassword = "/gallery/event_handler/forgot_password";
// The older single-request upload script; the channel starts carry its
// address along and read nothing from it.
inline constexpr std::string_view uploadScript = "/uploadhr.php";
// The help page on temporary events.
inline constexpr std::string_view temporaryEventsHelp = "/knowledgebase/261";

// The installer download.
inline constexpr std::string_view installerArchive = "/plugins/plinthwayuploader.dmg.zip";

// The maker's web site.
inline constexpr std::string_view registrationPage = "/registration/";

// A base address setting without its trailing "/".
std::string baseAddress(const std::string& setting);
// The service's web endpoint followed by `pathAndQuery`.
std::string webUrl(std::string_view pathAndQuery);
// The storage endpoint's root, where every image form goes.
std::string storageUrl();
// The installer base address followed by `path`.
std::string installerUrl(std::string_view path);
// The maker's web site followed by `path`.
std::string siteUrl(std::string_view path);

} // namespace ServicePaths
