/*
 * Starts a program with posix_spawn, sends its output to a log file and follows it to its end. A
 * positive pid_ means a child that has not been collected yet. running(), which waitUntil() polls,
 * and kill() collect it with waitpid; noteEnd() then stores the exit code and clears pid_, so
 * later calls leave alone a process id the system may have reused.
 */
#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace drive {

ChildProcess::~ChildProcess()
{
    if (pid_ > 0)
        kill(SIGKILL);
}

std::string ChildProcess::tail(const std::filesystem::path& path, std::size_t bytes)
{
    // The whole file is read first; one that cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > bytes ? "..." + all.substr(all.size() - bytes) : all;
}

std::string ChildProcess::start(const Setup& setup, const std::filesystem::path& workingDirectory)
{
    if (setup.arguments.empty())
        return "no program to start";
    log_ = setup.log;
    exitCode_ = -1;
    std::vector<char*> argv;
    for (const auto& a : setup.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : setup.environment)
            replaced = replaced || o.first == name;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : setup.environment)
        environment.push_back(name + "=" + value);
    // Pointers are taken only once the list is complete, since its growth could move the strings.
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Duplicating the descriptor, rather than opening the log twice, gives both streams one file
    // offset, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // File actions run in the order added, so a relative log path is opened before the child
    // changes folder.
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, hence no errno here.
    if (spawned != 0)
        return "cannot start " + setup.arguments.front() + ": " + std::strerror(spawned);
    pid_ = child;
    return {};
}

void ChildProcess::noteEnd(int status)
{
    // A child ended by SIGKILL, signal 9, reports 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
}

bool ChildProcess::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    noteEnd(status);
    return false;
}

bool ChildProcess::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    // The child is checked before the clock, so one that has already ended counts as ended even
    // after the deadline.
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ChildProcess::kill(int signal)
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, signal);
    // This wait has no deadline: a signal that the child ignores or handles without exiting blocks
    // the caller until it ends.
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_)
        noteEnd(status);
}

} // namespace drive
