#include "bench/RoadProcess.h"

#include "bench/BenchAccount.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace bench {
namespace {

std::string tail(const std::filesystem::path& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > bytes ? "..." + all.substr(all.size() - bytes) : all;
}

} // namespace

RoadProcess::RoadProcess(Setup setup) : setup_(std::move(setup)) {}

RunResult RoadProcess::run(const std::vector<GeneratedImage>& images)
{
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
    fs::remove(report, ec);
    {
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
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The environment is made here, not in the child: the stand-in's threads
    // are running, and a child of a threaded process should only exec.
    std::vector<std::pair<std::string, std::string>> overrides = setup_.environment;
    overrides.emplace_back("QT_QPA_PLATFORM", "offscreen");
    overrides.emplace_back("HOME", home.string());
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : overrides)
            replaced = replaced || o.first == name;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : overrides)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = "cannot start " + setup_.executable.string() + ": " + std::strerror(spawned);
        return result;
    }

    // The road keeps its own time limit; this one is for a child that hangs anyway.
    const auto deadline = std::chrono::steady_clock::now() + setup_.timeLimit + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.error = "the program's road did not end; its log: " + tail(log, 2000);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::ifstream in(report);
    const nlohmann::json out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        result.error = "the program's road wrote no report (exit status " + std::to_string(status) + "); its log: "
                       + tail(log, 2000);
        return result;
    }
    result.ok = out.value("ok", false);
    result.error = out.value("error", std::string());
    if (!result.ok && !result.error.empty())
        result.error += "; log: " + log.string();
    result.seconds = out.value("registeredSeconds", 0.0);
    result.completedSeconds = out.value("completedSeconds", 0.0);
    result.interfaceCpuSeconds = out.value("interfaceCpuSeconds", 0.0);
    result.peakRssMiB = static_cast<double>(out.value("peakRssKiB", std::int64_t{0})) / 1024.0;
    result.rssBeforeUploadMiB = static_cast<double>(out.value("rssBeforeUploadKiB", std::int64_t{0})) / 1024.0;
    result.longestStallMs = out.value("longestStallMs", 0.0);
    result.longestStallAtSeconds = out.value("longestStallAtMs", 0.0) / 1000.0;
    result.longestStallCpuMs = out.value("longestStallCpuMs", 0.0);
    result.longestStallPreemptions = out.value("longestStallPreemptions", 0L);
    if (setup_.resumeJobs > 0 && out.contains("answeredYesAtNs"))
        result.answeredYesAt = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(out.value("answeredYesAtNs", std::int64_t{0}))));
    return result;
}

} // namespace bench
