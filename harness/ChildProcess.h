#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace drive {

// A program in a process of its own, its output (standard output and error
// together) in a log file. The environment is this process's with the
// overrides given; the child only execs, since the parent may run threads.
class ChildProcess final {
public:
    struct Setup final {
        std::vector<std::string> arguments;  // the executable first
        std::vector<std::pair<std::string, std::string>> environment;
        std::filesystem::path log;
    };

    ChildProcess() = default;
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Empty when it started; else why not. The child starts in
    // `workingDirectory`, or in this process's when it is empty.
    std::string start(const Setup& setup, const std::filesystem::path& workingDirectory = {});
    bool running();
    // Waits until the child ends or the deadline passes; true when it ended.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    // Sends the signal and waits for the child's end.
    void kill(int signal);
    // The child's exit code, or 128 and the signal that ended it; -1 before its end.
    int exitCode() const { return exitCode_; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& log() const { return log_; }

    // The last `bytes` of a file, for messages.
    static std::string tail(const std::filesystem::path& path, std::size_t bytes);

private:
    void noteEnd(int status);

    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::filesystem::path log_;
};

} // namespace drive
