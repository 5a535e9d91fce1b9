#pragma once

// The web endpoint's request paths that the shell sends, each followed by the
// query values it needs (percent-encoded by the sender).
namespace ServicePaths {

inline constexpr const char* loginCheck = "/gallery/photographer/ajax?flag=login_check";
inline constexpr const char* getEvents = "/gallery/event_handler/get_events?acct_no=";
inline constexpr const char* getSignature = "/gallery/event_handler/getsignature";
// On the maker's web site.
inline constexpr const char* registration = "/registration/";

} // namespace ServicePaths
