#pragma once

#include <string>

namespace framework {
class FolderItem;
}

// Opens on the desktop what the user asked for: an address in the default web
// browser, a file with its default application. What the desktop cannot open
// is told with the address or the file's place, so that the user can open it
// by hand.
namespace DesktopOpen {

inline constexpr const char* kAddressNotOpened =
    "This address could not be opened in a web browser. Please open it by hand:";

// Whether the browser took the address.
bool showURL(const std::string& url);
// Whether an application took the file; `notOpened` begins the message that
// says otherwise (the file's place follows it).
bool launch(const framework::FolderItem& item, const std::string& notOpened);

} // namespace DesktopOpen
