/*
 * Checks the two shell helpers, waitSeconds and deleteFolderContents, against a real clock and
 * real files under the fixture's home folder. The wait tests start a short one-shot timer and see
 * from the shared `fired` flag whether events ran during the wait. The deletion tests build a
 * small tree, empty it and look at what is left on disk.
 */
#include "framework/FolderItem.h"
#include "framework/Timer.h"
#include "common/Utilities.h"
#include "support/Pump.h"
#include "support/ShellFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class ShellUtilities : public testsupport::ShellFixture {
protected:
    // A timer due in 20 ms; `fired` tells whether it has run.
    std::shared_ptr<framework::Timer> dueSoon()
    {
        auto timer = std::make_shared<framework::Timer>();
        timer->setPeriod(20);
        timer->Action.connect([this] { fired = true; });
        // Set last, when the period and the handler are in place, since this starts the timer. The
        // handler captures the fixture, not the timer, so the caller's pointer must be kept for as
        // long as the timer should run.
        timer->setMode(framework::Timer::ModeSingle);
        return timer;
    }

    bool fired = false;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void touch(const fs::path& path, const std::string& content = "x")
{
    // The temporary stream closes at the end of this statement, so the content is written before
    // the next step. The parent folder must exist already: a failed open is not reported.
    std::ofstream(path) << content;
}

} // namespace

TEST_F(ShellUtilities, AWaitWithEventsRunsThemAndAWaitWithoutDoesNot)
{
    {
        auto timer = dueSoon();
        const auto start = Clock::now();
        waitSeconds(0.3, 10);
        EXPECT_GE(secondsSince(start), 0.3);
        EXPECT_TRUE(fired) << "the timer runs inside a wait that processes events";
    }
    // The flag outlives the first block, so without this reset the EXPECT_FALSE below would see
    // the first timer's run.
    fired = false;
    {
        auto timer = dueSoon();
        const auto start = Clock::now();
        waitSeconds(0.15, 0);
        EXPECT_GE(secondsSince(start), 0.15);
        EXPECT_FALSE(fired) << "nothing runs inside a wait without event processing";
        // The overdue timer was only held back, not lost: it fires once events are processed
        // again.
        EXPECT_TRUE(testsupport::pumpUntil([this] { return fired; }));
    }
}

TEST_F(ShellUtilities, AWaitOfNoTimeReturnsAtOnce)
{
    for (double seconds : {-1.0, 0.0}) {
        const auto start = Clock::now();
        waitSeconds(seconds, 10);
        // A wait that took -1.0 for its magnitude would last a full second and fail here.
        EXPECT_LT(secondsSince(start), 1.0) << seconds;
    }
}

TEST_F(ShellUtilities, DeletingAFoldersContentsKeepsTheFolderAndNeverFollowsALink)
{
    const fs::path folder = home() / "download";
    fs::create_directories(folder / "sub" / "deeper");
    touch(folder / "a.zip");
    touch(folder / "sub" / "b.txt");
    touch(folder / "sub" / "deeper" / "c.txt");
    const fs::path outside = home() / "outside";
    fs::create_directories(outside / "kept");
    touch(outside / "file.txt", "keep me");
    touch(outside / "kept" / "inner.txt");
    // One link lies at the top and one in a subfolder, so links are met at both depths.
    fs::create_symlink(outside / "file.txt", folder / "link-to-file");
    fs::create_directory_symlink(outside, folder / "sub" / "link-to-folder");

    deleteFolderContents(framework::folderItemFromPath(folder.string()));

    EXPECT_TRUE(fs::is_directory(folder)) << "the folder itself stays";
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(testsupport::ShellFixture::readFile(outside / "file.txt"), "keep me");
    EXPECT_TRUE(fs::exists(outside / "kept" / "inner.txt")) << "a linked folder is not emptied";
}

TEST_F(ShellUtilities, DeletingTheContentsOfNothingChangesNothing)
{
    deleteFolderContents(nullptr);
    const fs::path empty = home() / "empty";
    fs::create_directories(empty);
    deleteFolderContents(framework::folderItemFromPath(empty.string()));
    EXPECT_TRUE(fs::is_directory(empty));
    const fs::path file = home() / "file.txt";
    touch(file, "data");
    // A path that names a file has no contents to delete, and the file itself must survive.
    deleteFolderContents(framework::folderItemFromPath(file.string()));
    EXPECT_EQ(testsupport::ShellFixture::readFile(file), "data");
}
