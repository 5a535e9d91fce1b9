#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace framework {

// Hooks that tests (and only tests) turn. Production code never sets them, so
// every default is the real behaviour. All are used on the user-interface thread.
struct Seams final {
    // Multiplies every timer period and every timed wait (DoEvents, waits,
    // time-outs). 1.0 in production; tests use e.g. 0.001 so that a
    // two-minute time-out passes in 120 ms.
    double timeScale = 1.0;

    // Microseconds since start-up as the program sees it, and the wall-clock
    // date; both real unless set.
    std::optional<std::int64_t> microseconds;
    std::optional<std::int64_t> unixTimeSeconds;  // overrides the current date and time

    // Screen size of the main screen, in pixels.
    std::optional<int> screenWidth;
    std::optional<int> screenHeight;

    // Special folders and the application's bundle resources folder.
    std::optional<std::string> documentsFolder;
    std::optional<std::string> desktopFolder;
    std::optional<std::string> resourcesFolder;

    // The most a download into a file may hold (1 GiB unless set).
    std::optional<std::int64_t> downloadLimitBytes;

    // The application's version numbers.
    std::optional<int> majorVersion;
    std::optional<int> minorVersion;
    std::optional<int> bugVersion;

    static Seams& instance();
    // Back to the real behaviour.
    static void reset();

    // period in ms scaled by timeScale, at least 1 ms when the period is positive.
    static int scaledMilliseconds(double milliseconds);
};

} // namespace framework
