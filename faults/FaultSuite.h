#pragma once

#include "faults/StandinProcess.h"
#include "harness/QueueCheck.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace faults {

// The reliability suite: the program's own road (plinthway-road) in a
// process of its own against plinthway-standin in another, and what the
// service ends up holding for every image.
//
// (a) Uploads under a random fault plan on the three requests of an image
//     (unique name, storage form post, registration): every image must be
//     stored once and registered once, and the queue file must end empty.
// (b) Uploads killed (SIGKILL) at a random moment: the queue file must parse
//     and list exactly the images not registered yet, plus at most one per
//     channel whose registration reached the service unheard; a start with
//     the resume then brings every image in, doubling only those.
// (c) Uploads whose working folder, a small file system of its own, turns
//     full or read-only in the middle (or is full from the start) and is
//     mended a while later: meanwhile the program registers nothing more and
//     its queue stays exact (at most one registered image per channel still
//     listed); it says that the upload waits, goes on by itself once the disk
//     is mended, and a start with the resume afterwards doubles nothing.
// (d) Uploads during which the service goes down (connections refused) for
//     a while: every image once, and the upload takes little longer than
//     the same upload without the outage, beyond the outage itself.
class FaultSuite final {
public:
    struct Setup final {
        std::filesystem::path binDir;  // plinthway-road, plinthway-standin
        std::filesystem::path resources;
        std::filesystem::path workDir;
        std::uint64_t seed = 1;
        // The program's timers run this much faster: a two-minute time-out lasts 6 s.
        double timeScale = 0.05;
        std::chrono::seconds roadTimeLimit{300};
        std::chrono::seconds idleLimit{40};
    };

    struct FaultRun final {
        int trials = 3;
        int images = 150;
        // The odds that one request of each of the three paths meets a fault, shared
        // out among cuts before the reply and after its headers, status 500, stalls
        // and trickled bodies.
        double faultOdds = 0.05;
        // A stall lasts past the program's (scaled) time-out.
        std::chrono::milliseconds stall{9000};
        std::chrono::milliseconds trickle{40};  // between two bytes of a body
    };

    struct KillRun final {
        int trials = 30;
        int images = 12;
        // Before every reply, so that a kill meets requests under way.
        std::chrono::milliseconds replyDelay{20};
    };

    struct DiskRun final {
        // In turn: full in the middle, read-only in the middle, full from the start.
        int trials = 3;
        int images = 60;
        std::uint64_t diskBytes = 1024 * 1024;
        // How long the disk stays full or read-only, in real time.
        std::chrono::milliseconds held{1500};
        std::chrono::milliseconds replyDelay{5};
    };

    struct OutageRun final {
        int trials = 2;
        int images = 150;
        // How long connections are refused, in real time.
        std::chrono::milliseconds outage{4000};
        // How late the stand-in answers each request, in both uploads: the
        // suite takes the service down at the quarter mark, which a quick
        // upload of a few images on loopback would pass in a few
        // milliseconds, between two of the suite's looks.
        std::chrono::milliseconds replyDelay{5};
        // The most the upload may take beyond the same upload without the
        // outage and the outage itself, on the program's clock (at the time
        // scale, real seconds times 1 / timeScale).
        double extraTarget = 15;
    };

    // The figures of one part of the suite.
    struct Figures final {
        std::string name;
        int trials = 0;
        int passed = 0;
        int images = 0;
        int doubled = 0;      // images registered or stored more than once
        // Of those, the doubles the protocol does not excuse: in (a) all of them,
        // after a kill those beyond one resend of a registration the program never heard of.
        int doubledUnexcused = 0;
        int registeredTwice = 0;  // of the doubled, those registered more than once
        int queueNotExact = 0;  // (b): kills after which the queue was not exact
        int linesLost = 0;    // unregistered images missing from the queue (after a kill)
        int staleLines = 0;   // registered images still queued (after a kill: beyond one per channel)
        int leftBehind = 0;   // images never registered at the end
        std::vector<std::string> failures;  // one line per failed trial
        // (a): requests drawn for and faults met, over every trial, by kind.
        std::map<std::string, int> faultsMet;
        // (c): the messages that said the upload waits, over every trial.
        int waitMessages = 0;
        // (d): the most an upload took beyond the same upload without the
        // outage and the outage itself, in real seconds, and the outage's length.
        double worstExtraSeconds = 0;
        double outageSeconds = 0;
        double timeScale = 1;
        double seconds = 0;
    };

    explicit FaultSuite(Setup setup);
    FaultSuite(const FaultSuite&) = delete;
    FaultSuite& operator=(const FaultSuite&) = delete;

    // Makes the stand-in's process; empty when it listens.
    std::string start();
    Figures uploadsUnderFaults(const FaultRun& run);
    Figures uploadsKilled(const KillRun& run);
    Figures uploadsOnFailingDisk(const DiskRun& run);
    Figures uploadsThroughOutage(const OutageRun& run);
    void stop();

    static void printTable(std::ostream& out, const std::vector<Figures>& rows);

    static constexpr std::size_t kChannels = 3;

private:
    struct Image final {
        std::string path;
        std::string name;
        std::uint64_t bytes = 0;
    };

    struct Road final {
        bool ok = false;
        std::string error;
        double registeredSeconds = 0;
        bool resumeOffered = false;
        std::vector<std::string> queueMessages;
    };

    std::vector<Image> makeImages(const std::filesystem::path& folder, const std::string& prefix, int count);
    std::vector<std::string> roadArguments(const std::filesystem::path& dir, const std::string& mode,
                                           const std::vector<Image>& images) const;
    // The stand-in's registrations of the images, by file name.
    std::map<std::string, int> registeredOf(const std::vector<Image>& images) const;
    std::vector<std::pair<std::string, std::string>> roadEnvironment(const std::filesystem::path& dir) const;
    Road runRoad(const std::filesystem::path& dir, const std::string& mode, const std::vector<Image>& images);
    static Road readReport(const drive::ChildProcess& child);
    // The road's report once its process ends by the deadline; else the
    // process is killed. What fails goes into problems.
    static Road awaitRoad(drive::ChildProcess& child, std::chrono::steady_clock::time_point deadline,
                          std::vector<std::string>& problems);
    std::string faultPlan(std::uint64_t seed, const FaultRun& run) const;
    // The end of a trial as the service and the queue file hold it: every
    // image registered and stored once, none left behind, no line left.
    // Counts into figures, says what fails in problems, and gives the queue.
    static drive::QueueCheck judgeTheEnd(const std::filesystem::path& dir, const std::vector<Image>& images,
                                         const ServiceState& state, Figures& figures,
                                         std::vector<std::string>& problems);
    // A trial passed, or the line that says why not.
    static void record(Figures& figures, const std::string& label, const std::vector<std::string>& problems);

    Setup setup_;
    StandinProcess standin_;
    std::mt19937_64 random_;
    std::uint64_t nextImageBytes_ = 20000;
};

} // namespace faults
