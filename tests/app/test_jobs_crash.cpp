// The upload queue survives the program being killed at any moment of a
// job's run: the file always parses and lists the images not yet registered.

#include "harness/ChildProcess.h"
#include "harness/QueueCheck.h"
#include "framework/FolderItem.h"
#include "jobs/UploadQueueFile.h"
#include "support/JobsFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

using testsupport::JobsFixture;

namespace {

constexpr int kRuns = 24;
constexpr int kAtOnce = 4;
constexpr int kImages = 12;

// Built beside the test programs.
std::string helperPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "app_helper_jobs_crash").string();
}

// One run of the helper: its own Documents folder and images.
struct HelperRun {
    int index = 0;
    std::filesystem::path documents;
    std::vector<std::string> images;
    std::unique_ptr<drive::ChildProcess> process;
    std::chrono::steady_clock::time_point killAt;
    bool started = false;
    bool killed = false;
    bool finished = false;
};

bool said(const HelperRun& run, const std::string& wanted)
{
    std::ifstream in(run.process->log());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().find(wanted) != std::string::npos;
}

} // namespace

class JobsCrash : public JobsFixture {
protected:
    void launch(HelperRun& run, const standin::IssuedPolicy& policy)
    {
        std::vector<std::string> args = {helperPath(), run.documents.string(), "0.02", policy.policy, policy.signature,
                                         std::to_string(kEvent), kAccount};
        args.insert(args.end(), run.images.begin(), run.images.end());
        run.process = std::make_unique<drive::ChildProcess>();
        ASSERT_EQ(run.process->start({args, {}, run.documents / "helper.log"}), "");
    }

    // The queue of a killed run against what the service registered.
    void check(const HelperRun& run)
    {
        SCOPED_TRACE("run " + std::to_string(run.index));
        std::map<std::string, int> registrations;
        for (const auto& r : server().model().registrations())
            ++registrations[r.fileName];
        const auto queue = drive::QueueCheck::of(run.documents / "VNMPlinthwayUploads" / "incompleteUploads.txt",
                                                 run.images, registrations);
        ASSERT_TRUE(queue.parses()) << queue.problems(0);
        for (const auto& entry : queue.entries) {
            EXPECT_EQ(entry.eventId, kEvent);
            EXPECT_EQ(entry.id, UploadQueueFile::kAllImages);
        }
        // Only a registration whose reply was still on its way, one per
        // channel, may have been counted by the service and not yet by the job.
        EXPECT_TRUE(queue.exact(3)) << queue.problems(3);
        if (run.finished) {
            EXPECT_TRUE(queue.entries.empty());
        }
    }
};

TEST_F(JobsCrash, TheQueueListsTheUnregisteredImagesWhereverTheProgramIsKilled)
{
    ASSERT_EQ(::access(helperPath().c_str(), X_OK), 0) << helperPath();
    server().setReplyDelay(std::chrono::milliseconds(25));
    const standin::IssuedPolicy policy = server().storagePolicy().issue();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> killAfter(0, 1200);

    std::vector<HelperRun> runs(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        HelperRun& run = runs[static_cast<std::size_t>(i)];
        run.index = i;
        run.documents = documents() / ("run" + std::to_string(i));
        std::filesystem::create_directories(run.documents);
        for (int k = 0; k < kImages; ++k) {
            const std::size_t size = k == 4 ? 600 * 1024 : 3000 + static_cast<std::size_t>(k) * 500;
            run.images.push_back(image("r" + std::to_string(i) + "_" + std::to_string(k) + ".jpg", size, i * 16 + k)
                                     ->AbsolutePath());
        }
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    for (int first = 0; first < kRuns; first += kAtOnce) {
        const int last = std::min(kRuns, first + kAtOnce);
        for (int i = first; i < last; ++i)
            launch(runs[static_cast<std::size_t>(i)], policy);
        // Each run is killed a random while after it said it started.
        int pending = last - first;
        while (pending > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            const auto now = std::chrono::steady_clock::now();
            for (int i = first; i < last; ++i) {
                HelperRun& run = runs[static_cast<std::size_t>(i)];
                if (run.killed)
                    continue;
                if (run.started && now >= run.killAt) {
                    run.finished = said(run, "finished\n");
                    run.process->kill(SIGKILL);
                    run.killed = true;
                    --pending;
                    continue;
                }
                if (run.started)
                    continue;
                const bool ended = !run.process->running();
                if (said(run, "started\n")) {
                    run.started = true;
                    run.killAt = now + std::chrono::milliseconds(killAfter(random));
                } else if (ended) {
                    FAIL() << "helper " << i << " ended before it started: "
                           << drive::ChildProcess::tail(run.process->log(), 1000);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A registration sent just before the kill may still be under way at the service.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = first; i < last; ++i)
            check(runs[static_cast<std::size_t>(i)]);
    }
}
