// The reliability suite's fast version (scripts/faults runs the full one):
// the program's own road in processes of its own against plinthway-standin in
// another, a few uploads under random faults, a few killed and resumed, a few
// on a working folder that turns full or read-only, and one through an outage.

#include "faults/FaultSuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

using faults::FaultSuite;

namespace {

std::string failures(const FaultSuite::Figures& figures)
{
    std::string text;
    for (const auto& line : figures.failures)
        text += "\n  " + line;
    return text;
}

} // namespace

class Reliability : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plinthway-reliability-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        FaultSuite::Setup setup;
        setup.binDir = std::filesystem::path(PLINTHWAY_TEST_BINARY_DIR) / "bin";
        setup.resources = std::filesystem::path(PLINTHWAY_TEST_BINARY_DIR) / "share" / "plinthway-uploader";
        setup.workDir = pattern;
        // A fixed seed: a failure here repeats with plinthway-faults --seed 14.
        setup.seed = 14;
        setup.roadTimeLimit = std::chrono::seconds(120);
        setup.idleLimit = std::chrono::seconds(30);
        suite_ = std::make_unique<FaultSuite>(setup);
        workDir_ = pattern;
        ASSERT_EQ(suite_->start(), "");
    }

    void TearDown() override
    {
        if (suite_)
            suite_->stop();
        std::error_code ec;
        if (!HasFailure())
            std::filesystem::remove_all(workDir_, ec);
        else
            std::cout << "the runs' files: " << workDir_.string() << "\n";
    }

    std::unique_ptr<FaultSuite> suite_;
    std::filesystem::path workDir_;
};

// Only a registration that reached the service unheard, one per channel, may
// stay queued after the kill and go again with the resume.
TEST_F(Reliability, AKilledUploadLeavesAQueueOfExactlyTheUnregisteredImagesAndTheResumeBringsThemInOnce)
{
    FaultSuite::KillRun run;
    run.trials = 3;
    run.images = 8;
    const auto figures = suite_->uploadsKilled(run);
    EXPECT_EQ(figures.trials, 3);
    EXPECT_EQ(figures.queueNotExact, 0) << failures(figures);
    EXPECT_EQ(figures.linesLost, 0) << failures(figures);
    EXPECT_EQ(figures.staleLines, 0) << failures(figures);
    EXPECT_EQ(figures.leftBehind, 0) << failures(figures);
    EXPECT_EQ(figures.doubledUnexcused, 0) << failures(figures);
    EXPECT_EQ(figures.passed, figures.trials) << failures(figures);
}

// Disabled while the program still sends an image again after a lost reply;
// enable it with that mend.
TEST_F(Reliability, UnderFaultsEveryImageIsStoredAndRegisteredOnceAndTheQueueEndsEmpty)
{
    FaultSuite::FaultRun run;
    run.trials = 1;
    run.images = 30;
    run.faultOdds = 0.08;
    // Just past the scaled two-minute time-out.
    run.stall = std::chrono::milliseconds(7000);
    const auto figures = suite_->uploadsUnderFaults(run);
    EXPECT_EQ(figures.trials, 1);
    EXPECT_EQ(figures.doubled, 0) << failures(figures);
    EXPECT_EQ(figures.leftBehind, 0) << failures(figures);
    EXPECT_EQ(figures.linesLost, 0) << failures(figures);
    EXPECT_EQ(figures.passed, figures.trials) << failures(figures);
}

// The working folder is a small file system of its own, which the test mounts
// (it runs as root): full in the middle, read-only in the middle, full from
// the start. While a queue write fails nothing more is registered, at most
// one registered image per channel stays listed, and the program says that
// the upload waits; once mended, the upload goes on by itself, and the resume
// doubles nothing. A disk full in the middle fails no removal (each is made
// in place, in room the file has), so that upload goes on to its end
// meanwhile, with its queue exact.
TEST_F(Reliability, AWorkingFolderThatTurnsFullOrReadOnlyHoldsTheUploadAndTheResumeDoublesNothing)
{
    FaultSuite::DiskRun run;
    run.trials = 3;
    run.images = 24;
    const auto figures = suite_->uploadsOnFailingDisk(run);
    EXPECT_EQ(figures.trials, 3);
    EXPECT_EQ(figures.doubled, 0) << failures(figures);
    EXPECT_EQ(figures.linesLost, 0) << failures(figures);
    EXPECT_EQ(figures.staleLines, 0) << failures(figures);
    EXPECT_EQ(figures.leftBehind, 0) << failures(figures);
    EXPECT_GE(figures.waitMessages, 2) << failures(figures);
    EXPECT_EQ(figures.passed, figures.trials) << failures(figures);
}

// Connections refused for a while in the middle of an upload: every image
// goes in once. How long it took is the full suite's figure, not asserted.
TEST_F(Reliability, AnOutageOfRefusedConnectionsLosesAndDoublesNothing)
{
    FaultSuite::OutageRun run;
    run.trials = 1;
    run.images = 40;
    run.outage = std::chrono::milliseconds(1000);
    run.extraTarget = std::numeric_limits<double>::infinity();
    const auto figures = suite_->uploadsThroughOutage(run);
    EXPECT_EQ(figures.trials, 1);
    EXPECT_EQ(figures.doubled, 0) << failures(figures);
    EXPECT_EQ(figures.leftBehind, 0) << failures(figures);
    EXPECT_EQ(figures.passed, figures.trials) << failures(figures);
}
