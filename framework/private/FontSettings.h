#pragma once

#include <QFont>

#include <string>

namespace framework::detail {

// The font for the framework's text settings: the family when installed (and
// not the placeholder "System"), else the platform's sans-serif; the size in
// pixels, 0 meaning the framework's default size.
QFont fontFor(const std::string& family, double pixels, bool bold, bool italic, bool underline);

} // namespace framework::detail
