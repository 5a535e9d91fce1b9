#pragma once

namespace framework {

struct AppVersionNumbers final {
    int major = 0;
    int minor = 0;
    int bug = 0;
};

// The application's version: the build's, unless a test seam overrides a part.
AppVersionNumbers appVersion();

} // namespace framework
