#pragma once

#include <string>
#include <string_view>

// The requests an upload job sends, in one place: the service's paths, the
// storage endpoint and the checks on what the service answers.
namespace transfer {

inline constexpr std::string_view kGetUniqueFileName = "/gallery/event_handler/getUniqueFileName";
inline constexpr std::string_view kNewUpload = "/gallery/event_handler/newupload";
inline constexpr std::string_view kGetSignature = "/gallery/event_handler/getsignature";
// The older single-request upload script; also the text the channel starts
// carry along (they read nothing from it).
inline constexpr std::string_view kUploadScript = "/uploadhr.php";

// The service's web endpoint followed by `pathAndQuery`.
std::string webUrl(std::string_view pathAndQuery);
// The storage endpoint's root, where every image form goes.
std::string storageUrl();

// A name the service issued may go into a storage key, a form and a query
// only when it is made of letters, digits, '-', '_' and '.'.
bool isSafeServiceName(std::string_view name);

// A registration reply counts only when it says success and not failure.
bool isRegistrationSuccess(std::string_view reply);

} // namespace transfer
