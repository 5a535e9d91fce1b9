#pragma once

#include <string>

namespace framework {

// The application's version numbers (the build's, or a test's through the
// version seams), for code that has no application object at hand.
class AppInfo final {
public:
    AppInfo() = delete;

    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    // "2.1.0": the three numbers in plain decimal.
    static std::string VersionText();
};

} // namespace framework
