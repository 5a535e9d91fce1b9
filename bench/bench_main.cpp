// plinthway-bench: the upload benchmark. For each workload it makes the
// images, then uploads them twice into a fresh stand-in on loopback: once with
// the protocol's floor (FloorClient) and once with the program's own road in
// a child process (plinthway-road), and prints one table of both.

#include "harness/BenchAccount.h"
#include "bench/FloorClient.h"
#include "harness/ImageGenerator.h"
#include "bench/ResultTable.h"
#include "bench/RoadProcess.h"
#include "bench/Workload.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace bench;

namespace {

// The command line as parse leaves it. An empty folder path asks main to make a folder, which main
// then also removes at the end.
struct Options {
    std::vector<Workload> workloads;
    fs::path workDir;
    bool keep = false;
    bool checkTargets = false;
    bool floor = true;
    bool program = true;
    int repeat = 3;
    fs::path serviceDir;
};

// The caller picks the stream: help that was asked for goes to standard output, a refused command
// line gets the same text on standard error.
void usage(std::ostream& out)
{
    out << "usage: plinthway-bench [--workloads a,b,c,d,e,f,g,h] [--smoke] [--only floor|program] [--repeat N]\n"
           "                       [--work DIR] [--service-data DIR] [--keep] [--check-targets]\n"
           "  --workloads   the cases to run, by letter (default: all)\n"
           "  --smoke       two tiny cases instead (an upload and a resume), to show that everything still works\n"
           "  --only        run one of the two clients\n"
           "  --repeat      runs of each client per case; the table shows the median (default 3, smoke 1)\n"
           "  --work        where the images and the stand-in's data go (default: a new temporary folder)\n"
           "  --service-data  where the stand-in stores the uploaded objects (default: a new folder in\n"
           "                /dev/shm, so that the service's disk does not compete with the program's)\n"
           "  --keep        keep that folder\n"
           "  --check-targets  exit with 3 when a target is missed\n";
}

// Returns false for an unknown option, an unusable value or a workload that does not exist.
// Options are only collected in the loop and the workloads picked after it, so that --smoke and
// --repeat work in either order.
bool parse(int argc, char** argv, Options& options)
{
    std::set<std::string> chosen;
    bool smoke = false;
    bool repeatGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument by moving i forward, so the loop does not read it again as an
        // option. At the end of the line it gives an empty string.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--workloads") {
            std::stringstream list(value());
            // The set drops repeated letters: "a,a" chooses one case. The size comparison at the
            // end of parse depends on that.
            for (std::string id; std::getline(list, id, ',');)
                chosen.insert(id);
        } else if (arg == "--smoke") {
            smoke = true;
        } else if (arg == "--only") {
            const std::string which = value();
            // Any word but the two names leaves both switches off, and that is refused.
            options.floor = which == "floor";
            options.program = which == "program";
            if (!options.floor && !options.program)
                return false;
        } else if (arg == "--work") {
            options.workDir = value();
        } else if (arg == "--repeat") {
            // atoi gives 0 for text that is no number, so "abc" is refused along with 0 and
            // negative counts.
            options.repeat = std::atoi(value().c_str());
            if (options.repeat < 1)
                return false;
            repeatGiven = true;
        } else if (arg == "--service-data") {
            options.serviceDir = value();
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--check-targets") {
            options.checkTargets = true;
        } else {
            return false;
        }
    }
    // The smoke cases replace any letters given with --workloads.
    if (smoke) {
        options.workloads = Workload::smoke();
        if (!repeatGiven)
            options.repeat = 1;
        return true;
    }
    // Cases run in the benchmark's order, not in that of the command line: "g,a" runs a and then
    // g.
    for (const auto& w : Workload::all())
        if (chosen.empty() || chosen.count(w.id))
            options.workloads.push_back(w);
    // An unknown letter shows as a difference in size: "a,x" has two letters chosen but one case
    // found, and is refused.
    return !options.workloads.empty() && (chosen.empty() || chosen.size() == options.workloads.size());
}

std::string seed()
{
    // Categories of kEventId go to the first event and all others to the second.
    nlohmann::json categories = nlohmann::json::array(), secondCategories = nlohmann::json::array();
    for (const auto& category : kQueuedCategories)
        (category.eventId == kEventId ? categories : secondCategories)
            .push_back({{"id", category.categoryId}, {"name", category.name}});
    const nlohmann::json events = {
        {{"id", kEventId},
         {"name", kEventName},
         {"collections", {{{"id", kCollectionId}, {"name", kCollectionName}}}},
         {"categories", categories}},
        {{"id", kSecondEventId}, {"name", kSecondEventName}, {"categories", secondCategories}},
    };
    // A policy lifetime of 86400 s is a whole day, far above the longest workload limit of 900 s,
    // so a policy does not run out within a run.
    const nlohmann::json seed = {
        {"accounts",
         {{{"accountNo", kAccountNo}, {"password", kPassword}, {"email", "bench@example.test"}, {"quotaMB", 100000000},
           {"usedMB", 0}, {"events", events}}}},
        {"storage", {{"policyLifetimeSeconds", 86400}}},
    };
    return seed.dump();
}

// A fresh stand-in for each run, so that neither client finds the other's objects.
std::unique_ptr<standin::StandinServer> startStandin(const Workload& workload, const fs::path& dataDir,
                                                     std::string& error)
{
    // The folder is emptied first, so it must be one that belongs to this workload alone. On
    // failure the caller gets null and the reason in error.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir, ec);
    standin::StandinOptions options;
    options.seedJson = seed();
    options.dataDir = dataDir;
    auto server = std::make_unique<standin::StandinServer>(options);
    const auto started = server->start();
    if (!started.ok) {
        error = "the stand-in did not start: " + started.error;
        return nullptr;
    }
    server->setReplyDelay(workload.replyDelay);
    return server;
}

// What the service holds after a run must be every image, stored and registered once.
void checkService(standin::StandinServer& server, RunResult& run)
{
    // A failed run keeps its own error, which says more than the counts would.
    if (!run.ok)
        return;
    const auto registrations = server.model().registrations().size();
    const auto objects = server.objects().count();
    const auto posts = server.requestLog().count(std::string(standin::paths::kStorage));
    // Both counts must match exactly: 300 images with 299 objects, or with 301 registrations, turn
    // a run that called itself ok into a failed one.
    if (registrations != static_cast<std::size_t>(run.images) || objects != static_cast<std::size_t>(run.images)) {
        run.ok = false;
        run.error = "the service holds " + std::to_string(objects) + " objects and " + std::to_string(registrations)
                    + " registrations for " + std::to_string(run.images) + " images";
    } else if (posts != static_cast<std::size_t>(run.images)) {
        // A different number of posts is only noted, because the service still ended up with the
        // right objects and registrations.
        std::cerr << "  note: " << posts << " storage posts for " << run.images << " images\n";
    }
}

// When the stand-in received the registration of the workload's n-th image
// and of its last, counted from the start of the client's upload. The same
// log times both clients, whatever either does inside.
void noteRegistrationTimes(standin::StandinServer& server, const Workload& workload, RunResult& run)
{
    // Only a workload with perImageScaleImages is timed this way. The run must also have passed
    // checkService, which therefore has to be called first.
    const int n = workload.perImageScaleImages;
    if (!run.ok || !run.startedAt || n <= 0)
        return;
    std::vector<std::chrono::system_clock::time_point> received;
    for (const auto& entry : server.requestLog().entriesFor(std::string(standin::paths::kNewUpload)))
        received.push_back(entry.received);
    // With fewer entries than n the index below would lie past the end.
    if (received.size() < static_cast<std::size_t>(n))
        return;
    // Sorting by time of receipt makes the n-th entry the n-th to arrive, whatever order the log
    // gives them in. For n = 3000 that is index 2999, and in a run of just those 3000 images it is
    // also the last.
    std::sort(received.begin(), received.end());
    const auto since = [&run](std::chrono::system_clock::time_point t) {
        return std::chrono::duration<double>(t - *run.startedAt).count();
    };
    run.scaleImages = n;
    run.secondsToScaleImages = since(received[static_cast<std::size_t>(n) - 1]);
    run.secondsToLastRegistration = since(received.back());
}

// The run of median wall time stands for the client; the longest stall, the
// highest peak of memory and the longest wait for the first storage post are
// those of all runs, since each is a worst case. Processor time, which the
// machine's load sways apart from the wall time, is the median of the runs' own.
RunResult summary(std::vector<RunResult> runs)
{
    // One failed run fails the client: the first such run is returned as it is, so its error
    // reaches the table and no median hides it.
    for (const auto& run : runs)
        if (!run.ok)
            return run;
    // A copy, since the same runs are sorted by wall time below and the two orders can differ.
    std::vector<RunResult> byCpu = runs;
    std::sort(byCpu.begin(), byCpu.end(),
              [](const RunResult& a, const RunResult& b) { return a.cpuSeconds.value_or(0) < b.cpuSeconds.value_or(0); });
    std::sort(runs.begin(), runs.end(), [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
    // Of three runs this takes index 1, the middle one; of two it takes the slower. The list must
    // not be empty, which main checks before it calls.
    RunResult median = runs[runs.size() / 2];
    median.runs = static_cast<int>(runs.size());
    // Both figures come from the same run, so that they belong together.
    median.cpuSeconds = byCpu[byCpu.size() / 2].cpuSeconds;
    median.systemCpuSeconds = byCpu[byCpu.size() / 2].systemCpuSeconds;
    for (const auto& run : runs) {
        // The four stall fields move as a group, so that place, CPU time and preemptions describe
        // the stall whose length is shown. A run without a value is passed over.
        if (run.longestStallMs && *run.longestStallMs > median.longestStallMs.value_or(0)) {
            median.longestStallMs = run.longestStallMs;
            median.longestStallAtSeconds = run.longestStallAtSeconds;
            median.longestStallCpuMs = run.longestStallCpuMs;
            median.longestStallPreemptions = run.longestStallPreemptions;
        }
        if (run.peakRssMiB && *run.peakRssMiB > median.peakRssMiB.value_or(0))
            median.peakRssMiB = run.peakRssMiB;
        if (run.firstStoragePostSeconds && *run.firstStoragePostSeconds > median.firstStoragePostSeconds.value_or(0))
            median.firstStoragePostSeconds = run.firstStoragePostSeconds;
    }
    return median;
}

// mkdtemp creates the folder and writes its name over the six X's, so it needs a string it may
// change. An empty path means failure.
fs::path makeFolder(const fs::path& parent)
{
    std::string pattern = (parent / "plinthway-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// What an earlier run left for the disk to write (a large job rewrites its
// queue file thousands of times) goes out now, so that no run's flushes wait
// behind another's.
void settleDisk()
{
    ::sync();
}

RunResult runFloor(const Workload& workload, const fs::path& serviceDir, const std::vector<drive::GeneratedImage>& images)
{
    settleDisk();
    std::string error;
    // The server must live until the function returns: the checks read its model and its request
    // log after the client is done.
    auto server = startStandin(workload, serviceDir, error);
    RunResult run;
    if (!server) {
        run.error = error;
        return run;
    }
    FloorClient::Setup setup;
    setup.webUrl = server->webUrl();
    setup.storageUrl = server->storageUrl();
    setup.caFile = server->caFile();
    setup.accessKeyId = server->accessKeyId();
    setup.accountNo = kAccountNo;
    setup.eventId = kEventId;
    setup.collectionId = kCollectionId;
    run = FloorClient(setup).run(images);
    // This order matters: checkService can still clear ok, and times are then not noted for a run
    // that left the service incomplete.
    checkService(*server, run);
    noteRegistrationTimes(*server, workload, run);
    return run;
}

RunResult runProgram(const Workload& workload, const fs::path& serviceDir, const fs::path& roadDir,
                     const fs::path& roadExecutable, const std::vector<drive::GeneratedImage>& images)
{
    // Goes through the same steps as runFloor, so that both clients meet the same conditions, but
    // the upload runs in a child process.
    settleDisk();
    std::string error;
    auto server = startStandin(workload, serviceDir, error);
    RunResult run;
    if (!server) {
        run.error = error;
        return run;
    }
    RoadProcess::Setup setup;
    setup.executable = roadExecutable;
    setup.workDir = roadDir;
    setup.resources = PLINTHWAY_BENCH_RESOURCES_DIR;
    // The variables come from the running server, so this has to follow a successful start.
    setup.environment = server->environment();
    setup.timeLimit = workload.timeLimit;
    setup.resumeJobs = workload.resumeJobs;
    run = RoadProcess(setup).run(images);
    checkService(*server, run);
    noteRegistrationTimes(*server, workload, run);
    if (run.ok && run.answeredYesAt) {
        // The stand-in's log and the road's report share the system's clock.
        std::optional<std::chrono::system_clock::time_point> first;
        // Looks for the earliest post by time and does not rely on the log's order. With a Yes at
        // 10.0 s and posts received at 10.9 s and 10.4 s the wait is 0.4 s.
        for (const auto& entry : server->requestLog().entriesFor(std::string(standin::paths::kStorage)))
            if (entry.method == "POST" && (!first || entry.received < *first))
                first = entry.received;
        if (first)
            run.firstStoragePostSeconds = std::chrono::duration<double>(*first - *run.answeredYesAt).count();
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Help is recognised only as the sole argument. Beside others it counts as an unknown option
    // and ends with status 2.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        usage(std::cout);
        return 0;
    }
    if (!parse(argc, argv, options)) {
        usage(std::cerr);
        return 2;
    }
    QCoreApplication app(argc, argv);

    // The link names the binary itself, however it was started, so the road is looked for beside
    // it and not in the current folder.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path roadExecutable = self.parent_path() / "plinthway-road";
    // Noted before the path is filled in, because at the end only a folder made here may be
    // deleted, not one the user named.
    const bool madeWorkDir = options.workDir.empty();
    if (madeWorkDir)
        options.workDir = makeFolder(fs::temp_directory_path());
    const bool madeServiceDir = options.serviceDir.empty();
    if (madeServiceDir) {
        std::error_code ec;
        // On Linux /dev/shm is held in memory. Without it, or when no folder can be made there,
        // the objects go under the work folder.
        options.serviceDir = fs::is_directory("/dev/shm", ec) ? makeFolder("/dev/shm") : fs::path();
        if (options.serviceDir.empty())
            options.serviceDir = options.workDir / "service";
    }
    if (options.workDir.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }

    ResultTable table;
    drive::ImageGenerator generator;
    for (const auto& workload : options.workloads) {
        const fs::path dir = options.workDir / workload.id;
        std::cerr << workload.title << ": making the images...\n";
        // The images are made once per workload, and every round of both clients uploads these
        // same files.
        const drive::GenerateResult images = generator.generate(dir / "images", workload.images, workload.imageBytes,
                                                         workload.tiffEvery);
        // A photographer's images were on the disk long before the upload:
        // what the generator has just written goes to the disk now, so that
        // no client's first flush of its own waits for it.
        ::sync();
        // The results start empty, and one that stays so marks a client or a subset that was not
        // run.
        ResultTable::Row row{workload, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        if (!images.ok) {
            // Images that could not be made are entered as a failed floor run, so the table
            // carries the error and the next workload still gets its turn.
            RunResult failed;
            failed.error = images.error;
            row.floor = failed;
            table.add(row);
            continue;
        }

        std::vector<RunResult> floorRuns, programRuns, subsetRuns, programSubsetRuns;
        const int subset = workload.floorScaleImages;
        // A subset as large as the whole job would compare a run with itself. Case (e) passes with
        // 300 of 3000 images, and case (g) passes the program's test below with 3000 of 10000.
        const bool scaleProbe = options.floor && subset > 0 && subset < workload.images;
        const int programSubset = workload.perImageScaleImages;
        const bool programScaleProbe = options.program && programSubset > 0 && programSubset < workload.images;
        // The clients take turns within each round, so a slow spell of the machine does not fall
        // on one of them alone.
        for (int round = 1; round <= options.repeat; ++round) {
            const std::string of = " (" + std::to_string(round) + " of " + std::to_string(options.repeat) + ")...\n";
            // A resume has no floor of its own: its jobs are the program's.
            if (options.floor && workload.resumeJobs == 0) {
                std::cerr << workload.title << ": the floor" << of;
                floorRuns.push_back(runFloor(workload, options.serviceDir / workload.id, images.images));
            }
            if (scaleProbe) {
                std::cerr << workload.title << ": the floor, the first " << subset << " images" << of;
                const std::vector<drive::GeneratedImage> first(images.images.begin(), images.images.begin() + subset);
                subsetRuns.push_back(runFloor(workload, options.serviceDir / workload.id, first));
            }
            if (options.program) {
                std::cerr << workload.title << ": the program" << of;
                programRuns.push_back(runProgram(workload, options.serviceDir / workload.id, dir / "road",
                                                 roadExecutable, images.images));
            }
            if (programScaleProbe) {
                std::cerr << workload.title << ": the program, the first " << programSubset << " images" << of;
                const std::vector<drive::GeneratedImage> first(images.images.begin(),
                                                               images.images.begin() + programSubset);
                // The folders are those of the full run just before. That works because
                // startStandin empties the service's folder and RoadProcess removes the old
                // report.
                programSubsetRuns.push_back(
                    runProgram(workload, options.serviceDir / workload.id, dir / "road", roadExecutable, first));
            }
        }
        if (!floorRuns.empty())
            row.floor = summary(floorRuns);
        if (!programRuns.empty())
            row.program = summary(programRuns);
        if (!subsetRuns.empty())
            row.floorSubset = summary(subsetRuns);
        if (!programSubsetRuns.empty())
            row.programSubset = summary(programSubsetRuns);
        table.add(row);
        std::error_code ec;
        // Stored objects go even with --keep, which spares only the images and the road's files.
        // In /dev/shm they would pile up in memory: case (b) alone stores 1000 MiB.
        fs::remove_all(options.serviceDir / workload.id, ec);
        if (!options.keep)
            fs::remove_all(dir, ec);
    }

    // Progress went to standard error, so standard output holds just the results and can be
    // redirected by itself.
    std::cout << "\nUpload benchmark: the program against the protocol's floor, on loopback TLS against the stand-in"
              << " (median of " << options.repeat << (options.repeat == 1 ? " run" : " runs") << ")\n\n";
    table.print(std::cout);
    std::error_code ec;
    if (madeServiceDir)
        fs::remove_all(options.serviceDir, ec);
    if (options.keep)
        std::cout << "\nImages and the program's log are in " << options.workDir.string() << "\n";
    else if (madeWorkDir)
        fs::remove_all(options.workDir, ec);
    // A failed run outranks a missed target: 1 is returned even where --check-targets would have
    // given 3.
    if (table.anyRunFailed())
        return 1;
    return options.checkTargets && table.anyTargetMissed() ? 3 : 0;
}
