/*
 * Gives the road a home, a list of image paths and a log under the work directory, runs it on
 * them, and turns the JSON report it leaves into the result. The two processes share only
 * arguments, environment and files, so the timings are the child's own figures. A child that does
 * not start, one that hangs and one without a readable report each end the run early, with ok
 * still false and the reason in error.
 */
#include "bench/RoadProcess.h"

#include "harness/BenchAccount.h"
#include "harness/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <signal.h>

#include <fstream>

namespace bench {

RoadProcess::RoadProcess(Setup setup) : setup_(std::move(setup)) {}

RunResult RoadProcess::run(const std::vector<drive::GeneratedImage>& images)
{
    // The size of the job comes from the input, before anything can fail, so a failed run still
    // tells what was asked of it.
    RunResult result;
    result.images = static_cast<int>(images.size());
    for (const auto& image : images)
        result.bytes += image.bytes;

    namespace fs = std::filesystem;
    const fs::path home = setup_.workDir / "home";
    const fs::path list = setup_.workDir / "images.txt";
    const fs::path report = setup_.workDir / "report.json";
    const fs::path log = setup_.workDir / "road.log";
    std::error_code ec;
    fs::create_directories(home / "Documents", ec);
    fs::create_directories(home / "Desktop", ec);
    // The bench runs a workload several times in the same folder. A report left by an earlier
    // round would pass for this one's if the child died before writing its own.
    fs::remove(report, ec);
    {
        // The inner scope closes the stream, so the list is on file in full before the child opens
        // it.
        std::ofstream out(list);
        for (const auto& image : images)
            out << image.path.string() << "\n";
    }

    const std::vector<std::string> args = {
        setup_.executable.string(),
        "--account", kAccountNo,
        "--password", kPassword,
        "--event", std::to_string(kEventId),
        "--collection", std::to_string(kCollectionId),
        "--images", list.string(),
        "--home", home.string(),
        "--resources", setup_.resources.string(),
        "--time-limit", std::to_string(setup_.timeLimit.count()),
        "--report", report.string(),
        "--resume", std::to_string(setup_.resumeJobs),
    };
    std::vector<std::pair<std::string, std::string>> environment = setup_.environment;
    // Qt's offscreen platform lets the program run without a display.
    environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    environment.emplace_back("HOME", home.string());
    drive::ChildProcess child;
    const std::string failed = child.start({args, environment, log});
    if (!failed.empty()) {
        result.error = failed;
        return result;
    }

    // The road keeps its own time limit; this one is for a child that hangs anyway.
    if (!child.waitUntil(std::chrono::steady_clock::now() + setup_.timeLimit + std::chrono::seconds(30))) {
        child.kill(SIGKILL);
        result.error = "the program's road did not end; its log: " + drive::ChildProcess::tail(log, 2000);
        return result;
    }

    std::ifstream in(report);
    // The last argument turns parse exceptions off: a missing, empty or half-written file gives a
    // discarded value, which the next test catches.
    const nlohmann::json out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        result.error = "the program's road wrote no report (exit status " + std::to_string(child.exitCode())
                       + "); its log: " + drive::ChildProcess::tail(log, 2000);
        return result;
    }
    // A key the report lacks takes the default given here, so most optional fields below then hold
    // 0 and not nothing.
    result.ok = out.value("ok", false);
    result.error = out.value("error", std::string());
    if (!result.ok && !result.error.empty())
        result.error += "; log: " + log.string();
    result.seconds = out.value("registeredSeconds", 0.0);
    result.completedSeconds = out.value("completedSeconds", 0.0);
    result.interfaceCpuSeconds = out.value("interfaceCpuSeconds", 0.0);
    result.cpuSeconds = out.value("processCpuSeconds", 0.0);
    result.systemCpuSeconds = out.value("processSystemCpuSeconds", 0.0);
    // The default of -1 tells an absent count from a true 0, which is kept.
    if (const std::int64_t written = out.value("writtenBytes", std::int64_t{-1}); written >= 0)
        result.writtenBytes = static_cast<std::uint64_t>(written);
    // Without a start time startedAt stays empty, and the bench then leaves out the registration
    // times.
    if (const std::int64_t begun = out.value("begunAtNs", std::int64_t{0}); begun > 0)
        result.startedAt = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(begun)));
    // 204800 KiB become 200 MiB.
    result.peakRssMiB = static_cast<double>(out.value("peakRssKiB", std::int64_t{0})) / 1024.0;
    result.rssBeforeUploadMiB = static_cast<double>(out.value("rssBeforeUploadKiB", std::int64_t{0})) / 1024.0;
    result.longestStallMs = out.value("longestStallMs", 0.0);
    result.longestStallAtSeconds = out.value("longestStallAtMs", 0.0) / 1000.0;
    result.longestStallCpuMs = out.value("longestStallCpuMs", 0.0);
    result.longestStallPreemptions = out.value("longestStallPreemptions", 0L);
    // The key is looked for first, since its default of 0 would otherwise pass for an answer given
    // in 1970.
    if (setup_.resumeJobs > 0 && out.contains("answeredYesAtNs"))
        result.answeredYesAt = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(out.value("answeredYesAtNs", std::int64_t{0}))));
    return result;
}

} // namespace bench
