/*
 * Checks the framework's access to the machine: clock and dates, random numbers, screens, version
 * and the opening of files and URLs. Several tests first read the real source, then put a fixed
 * value into the shared Seams object or a static hook and expect the same calls to return it.
 * Launcher has its own static state instead: a record-only switch, hooks and a list of calls,
 * which its tests set up before the first launch and reset at the end. These overrides are shared
 * by the whole process, so they reach objects made after them too.
 */
#include "framework/AppInfo.h"
#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Launcher.h"
#include "framework/Random.h"
#include "framework/Screen.h"
#include "framework/Seams.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <unistd.h>

using namespace framework;
namespace fs = std::filesystem;

TEST(Clock, MicrosecondsRunAndFollowTheSeam)
{
    const double first = Microseconds();
    double later = first;
    // Two readings may fall on the same clock step, so the loop waits for a later one; its bound
    // makes a stopped clock fail the test instead of hanging it.
    for (int i = 0; i < 1000000 && later <= first; ++i)
        later = Microseconds();
    EXPECT_GT(later, first);

    Seams::instance().microseconds = 90'000'000;
    EXPECT_EQ(Microseconds(), 90'000'000.0);
    // Ticks are sixtieths of a second from the same source: 90,000,000 microseconds are 90
    // seconds, and 90 * 60 = 5400.
    EXPECT_EQ(Ticks(), 5400);
}

TEST(Clock, DatesAreLocalAndTheirSQLTextIsZeroPadded)
{
    // The expected texts hold for UTC only, so the zone is fixed first; tzset makes the C library
    // take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        std::int64_t unixSeconds;
        const char* sql;
        // Counted from Sunday as 1, so Monday is 2 and Wednesday 4. The last case also lies past
        // 2147483647 seconds, which a 32-bit count could not hold.
        int dayOfWeek;
    } cases[] = {
        {1406109909, "2014-07-23 10:05:09", 4},  // a Wednesday
        {978307200, "2001-01-01 00:00:00", 2},
        {2619302399, "2052-12-31 23:59:59", 3},
    };
    for (const auto& c : cases) {
        const Date date(c.unixSeconds);
        EXPECT_EQ(date.SQLDateTime(), c.sql);
        EXPECT_EQ(date.SQLDate(), std::string(c.sql).substr(0, 10));
        EXPECT_EQ(date.DayOfWeek(), c.dayOfWeek);
    }
    const Date date(1406109909);
    EXPECT_EQ(date.Year(), 2014);
    EXPECT_EQ(date.Month(), 7);
    EXPECT_EQ(date.Day(), 23);
    EXPECT_EQ(date.Hour(), 10);
    EXPECT_EQ(date.Minute(), 5);
    EXPECT_EQ(date.Second(), 9);

    setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, needing no time-zone data
    tzset();
    // The same instant as above, where Hour gave 10: the zone is applied when the date is read,
    // not stored in the seconds.
    EXPECT_EQ(Date(1406109909).Hour(), 12);

    Seams::instance().unixTimeSeconds = 1406109909;
    EXPECT_EQ(Date::Now().UnixSeconds(), 1406109909);
    Seams::reset();
    EXPECT_GT(Date::Now().Year(), 2020);
}

TEST(Random, DrawsWithinTheRangeAndCanBeFixed)
{
    Random random;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = random.InRange(1000, 1003);
        ASSERT_GE(value, 1000);
        ASSERT_LE(value, 1003);
        seen.insert(value);
    }
    // All four values, both ends included, must have come up. With 2000 draws the chance of
    // missing one is practically nil, so this does not fail at random.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(random.InRange(7, 7), 7);
    const double number = random.Number();
    EXPECT_GE(number, 0.0);
    EXPECT_LT(number, 1.0);

    // The hook is static: it also governs the fresh Random below, and would go on doing so in
    // later tests if it were not taken out again.
    Random::setInRangeHook([](int low, int) { return low; });
    EXPECT_EQ(Random().InRange(1000, 9999), 1000);
    Random::setInRangeHook(nullptr);
}

TEST(Screen, MainScreenSizeFollowsTheSeam)
{
    const QRect real = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Screen::At(0).Width(), real.width());
    EXPECT_EQ(Screen::At(0).Height(), real.height());
    EXPECT_GE(Screen::Count(), 1);

    Seams::instance().screenWidth = 1440;
    Seams::instance().screenHeight = 900;
    const Screen screen = Screen::At(0);
    EXPECT_EQ(screen.Width(), 1440);
    EXPECT_EQ(screen.Height(), 900);
    EXPECT_EQ(screen.AvailableWidth(), 1440);
    EXPECT_EQ(screen.AvailableHeight(), 900);
    EXPECT_EQ(screen.Left(), 0);
    // An index far beyond the screens present still answers with the seam's size instead of
    // failing.
    EXPECT_EQ(Screen::At(99).Width(), 1440);
}

TEST(AppInfo, VersionIsTheProjectsUnlessTheSeamSetsIt)
{
    EXPECT_EQ(AppInfo::VersionText(), "1.0.0");
    Seams::instance().majorVersion = 2;
    Seams::instance().minorVersion = 1;
    Seams::instance().bugVersion = 0;
    EXPECT_EQ(AppInfo::MajorVersion(), 2);
    EXPECT_EQ(AppInfo::VersionText(), "2.1.0");
}

TEST(Launcher, RecordsInsteadOfOpening)
{
    // Must come before the first launch. From here on the calls report success and are only added
    // to the record, in call order.
    Launcher::recordOnly(true);
    EXPECT_TRUE(Launcher::ShowURL("https://plinthway.example/registration/"));
    // A FolderItem launches through the same Launcher, so its path lands in the same record as a
    // direct call.
    EXPECT_TRUE(FolderItem("/tmp/plinthwayuploader.dmg.zip").Launch(true));
    EXPECT_TRUE(Launcher::Launch("/tmp/other", false));

    const auto calls = Launcher::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, Launcher::Call::Kind::ShowURL);
    EXPECT_EQ(calls[1].kind, Launcher::Call::Kind::Launch);
    EXPECT_TRUE(calls[1].activate);
    EXPECT_FALSE(calls[2].activate);
    EXPECT_EQ(Launcher::shownURLs(), std::vector<std::string>{"https://plinthway.example/registration/"});
    EXPECT_EQ(Launcher::launchedPaths(), (std::vector<std::string>{"/tmp/plinthwayuploader.dmg.zip", "/tmp/other"}));

    Launcher::reset();
    EXPECT_TRUE(Launcher::calls().empty());
}

// A fake desktop: opening a disk image mounts a volume named after it.
TEST(Launcher, AFakeLauncherCanMountADiskImage)
{
    // mkdtemp writes the name it chose over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/plinthway-volumes-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string volumes = pattern;

    // What the hook returns becomes the result of Launch. For plinthwayuploader.dmg the stem is
    // plinthwayuploader, which becomes the name of the volume. Both hooks refer to the local path
    // by reference and must not be called once the test has returned.
    Launcher::setLaunchHook([&](const std::string& path, bool) {
        const fs::path image(path);
        if (image.extension() != ".dmg")
            return false;
        fs::create_directory(fs::path(volumes) / image.stem());
        return true;
    });
    // Reads the directory anew on each call, which is how a launch raises the volume count from 0
    // to 1.
    Launcher::setMountedVolumesHook([&] {
        std::vector<std::string> mounted;
        for (const auto& entry : fs::directory_iterator(volumes))
            mounted.push_back(entry.path().string());
        return mounted;
    });

    EXPECT_EQ(Launcher::VolumeCount(), 0);
    EXPECT_FALSE(Launcher::Launch("/Desktop/notes.txt"));
    EXPECT_TRUE(FolderItem("/Desktop/plinthwayuploader.dmg").Launch());
    ASSERT_EQ(Launcher::VolumeCount(), 1);
    EXPECT_EQ(Launcher::Volume(0)->Name(), "plinthwayuploader");
    EXPECT_EQ(Launcher::Volume(1), nullptr);
    // The refused text file is recorded as well as the image that was mounted.
    EXPECT_EQ(Launcher::launchedPaths().size(), 2u);

    Launcher::reset();
    fs::remove_all(volumes);
}
