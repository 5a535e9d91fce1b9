// The upload queue survives the program being killed at any moment of a
// job's run: the file always parses and lists the images not yet registered.

#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "jobs/UploadQueueFile.h"
#include "support/JobsFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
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
    pid_t pid = -1;
    int output = -1;
    std::chrono::steady_clock::time_point killAt;
    bool started = false;
    bool finished = false;
};

bool readLine(int fd, std::string& buffer, const std::string& wanted)
{
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return buffer.find(wanted) != std::string::npos;
        buffer.append(chunk, static_cast<std::size_t>(n));
        if (buffer.find(wanted) != std::string::npos)
            return true;
    }
}

} // namespace

class JobsCrash : public JobsFixture {
protected:
    void launch(HelperRun& run, const standin::IssuedPolicy& policy)
    {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::vector<std::string> args = {helperPath(), run.documents.string(), "0.02", policy.policy, policy.signature,
                                         std::to_string(kEvent), kAccount};
        args.insert(args.end(), run.images.begin(), run.images.end());
        // Everything the child needs is made before the fork: it only execs.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        run.pid = pid;
        run.output = pipeFds[0];
    }

    // The queue of a killed run against what the service registered.
    void check(const HelperRun& run)
    {
        SCOPED_TRACE("run " + std::to_string(run.index));
        const auto queue = run.documents / "VNMPlinthwayUploads" / "incompleteUploads.txt";
        ASSERT_TRUE(std::filesystem::exists(queue));
        std::set<std::string> registered;
        for (const auto& r : server().model().registrations())
            registered.insert(r.fileName);

        std::multiset<std::string> queued;
        for (const auto& line : framework::SplitLines(readFile(queue))) {
            const auto entry = UploadQueueFile::parse(line);
            ASSERT_TRUE(entry) << "unreadable line: " << line;
            EXPECT_EQ(entry->eventId, kEvent);
            EXPECT_EQ(entry->id, UploadQueueFile::kAllImages);
            queued.insert(entry->imagePath);
        }
        int listedThoughRegistered = 0;
        for (const auto& path : run.images) {
            const std::string name = std::filesystem::path(path).filename().string();
            EXPECT_LE(queued.count(path), 1u) << path;
            if (!registered.count(name))
                EXPECT_EQ(queued.count(path), 1u) << "an unregistered image is missing: " << path;
            else if (queued.count(path))
                ++listedThoughRegistered;
        }
        for (const auto& path : queued)
            EXPECT_NE(std::find(run.images.begin(), run.images.end(), path), run.images.end()) << path;
        // Only a registration whose reply was still on its way, one per
        // channel, may have been counted by the service and not yet by the job.
        EXPECT_LE(listedThoughRegistered, 3);
        if (run.finished) {
            EXPECT_TRUE(queued.empty());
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
        std::vector<std::string> said(static_cast<std::size_t>(last - first));
        int pending = last - first;
        while (pending > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            const auto now = std::chrono::steady_clock::now();
            for (int i = first; i < last; ++i) {
                HelperRun& run = runs[static_cast<std::size_t>(i)];
                if (run.pid < 0)
                    continue;
                if (run.started && now >= run.killAt) {
                    ::kill(run.pid, SIGKILL);
                    int status = 0;
                    ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
                    run.pid = -1;
                    --pending;
                    continue;
                }
                pollfd ready{run.output, POLLIN, 0};
                if (run.started || ::poll(&ready, 1, 0) <= 0)
                    continue;
                char chunk[256];
                const ssize_t n = ::read(run.output, chunk, sizeof chunk);
                ASSERT_GT(n, 0) << "helper " << i << " ended before it started";
                auto& text = said[static_cast<std::size_t>(i - first)];
                text.append(chunk, static_cast<std::size_t>(n));
                if (text.find("started\n") != std::string::npos) {
                    run.started = true;
                    run.killAt = now + std::chrono::milliseconds(killAfter(random));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = first; i < last; ++i) {
            HelperRun& run = runs[static_cast<std::size_t>(i)];
            std::string rest = said[static_cast<std::size_t>(i - first)];
            run.finished = readLine(run.output, rest, "finished\n");
            ::close(run.output);
        }
        // A registration sent just before the kill may still be under way at the service.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = first; i < last; ++i)
            check(runs[static_cast<std::size_t>(i)]);
    }
}
