// The reliability suite's fast version (scripts/faults runs the full one):
// the program's own road in processes of its own against plinthway-standin in
// another, a few uploads under random faults and a few killed and resumed.

#include "faults/FaultSuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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
