// The program's life in a process of its own, against the stand-in in
// another: no signal from a dead connection kills it, it ends cleanly when
// it is made to exit from inside its event loop, and quick runs one after
// another never fail at exit. Nothing of the server lives in this process
// (a server here would change how the child treats signals).

#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testsupport::ShellFixture;
using Clock = std::chrono::steady_clock;

std::string helperPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "app_helper_shell_alive").string();
}

// A child process with the default signal dispositions (whatever this test
// process ignores), its output in a file, and extra environment variables.
class Child final {
public:
    Child(std::vector<std::string> args, const std::filesystem::path& output,
          const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out);
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) { ::kill(pid_, number); }
    // The wait status, or nothing when the child still runs after `limit`.
    std::optional<int> wait(std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!status_ && Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string describe(int status)
{
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + ::strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

class ShellAlive : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        const auto envFile = home() / "standin.env";
        standin_ = std::make_unique<Child>(
            std::vector<std::string>{(binaryDir() / "bin" / "plinthway-standin").string(), "--seed",
                                     (sourceDir() / "standin" / "demo" / "seed.json").string(), "--keep-alive", "1",
                                     "--data", (home() / "service").string(), "--env-file", envFile.string()},
            home() / "standin.log");
        ASSERT_TRUE(standin_->started());
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(envFile) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(envFile)) << readFile(home() / "standin.log");
        std::istringstream lines(readFile(envFile));
        for (std::string line; std::getline(lines, line);) {
            // export NAME='value'
            const auto equals = line.find('=');
            if (line.rfind("export ", 0) != 0 || equals == std::string::npos)
                continue;
            std::string value = line.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
                value = value.substr(1, value.size() - 2);
            environment_.emplace_back(line.substr(7, equals - 7), value);
        }
        ASSERT_FALSE(environment_.empty());
        std::filesystem::create_directories(home() / "Pictures");
        for (int i = 0; i < 4; ++i) {
            std::string bytes("\xFF\xD8\xFF\xE0", 4);
            for (int b = 4; b < 4096; ++b)
                bytes.push_back(static_cast<char>((b * 31 + i * 7) % 251));
            const auto path = home() / "Pictures" / ("IMG_" + std::to_string(i) + ".jpg");
            std::ofstream(path, std::ios::binary) << bytes;
            images_.push_back(path.string());
        }
    }

    void TearDown() override
    {
        if (standin_) {
            standin_->signal(SIGTERM);
            standin_->wait(std::chrono::seconds(10));
        }
        standin_.reset();
        ShellFixture::TearDown();
    }

    struct Run {
        std::optional<int> status;
        std::string output;
    };

    Run runHelper(const std::string& mode, int pauseMs, int index = 0)
    {
        std::vector<std::string> args = {helperPath(), mode, home().string(), (sourceDir() / "resources").string(),
                                         "0.05", std::to_string(pauseMs)};
        args.insert(args.end(), images_.begin(), images_.end());
        const auto log = home() / ("helper" + std::to_string(index) + ".log");
        Child child(args, log, environment_);
        Run run;
        run.status = child.wait(std::chrono::seconds(120));
        run.output = readFile(log);
        return run;
    }

    std::filesystem::path queueFile() const { return workingFolder() / "incompleteUploads.txt"; }

    // The stand-in again, with its control listener and a fault plan
    // (standin --help), and the settings that point the program at it.
    void restartStandin(const std::string& faultPlan)
    {
        standin_->signal(SIGTERM);
        standin_->wait(std::chrono::seconds(10));
        const auto envFile = home() / "standin-again.env";
        const auto plan = home() / "fault-plan.json";
        std::ofstream(plan) << faultPlan;
        standin_ = std::make_unique<Child>(
            std::vector<std::string>{(binaryDir() / "bin" / "plinthway-standin").string(), "--seed",
                                     (sourceDir() / "standin" / "demo" / "seed.json").string(), "--keep-alive", "1",
                                     "--data", (home() / "service-again").string(), "--env-file", envFile.string(),
                                     "--control-port", "0", "--fault-plan", plan.string()},
            home() / "standin-again.log");
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(envFile) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(envFile)) << readFile(home() / "standin-again.log");
        environment_.clear();
        std::istringstream lines(readFile(envFile));
        for (std::string line; std::getline(lines, line);) {
            const auto equals = line.find('=');
            if (line.rfind("export ", 0) != 0 || equals == std::string::npos)
                continue;
            std::string value = line.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
                value = value.substr(1, value.size() - 2);
            environment_.emplace_back(line.substr(7, equals - 7), value);
            if (environment_.back().first == "PLINTHWAY_STANDIN_CONTROL_URL")
                controlUrl_ = value;
        }
        ASSERT_FALSE(controlUrl_.empty());
    }

    // The file names the stand-in registered, as its control listener tells.
    std::vector<std::string> registeredNames() const
    {
        httplib::Client client(controlUrl_);
        const auto reply = client.Get("/state");
        std::vector<std::string> names;
        if (!reply || reply->status != 200)
            return names;
        const auto state = nlohmann::json::parse(reply->body, nullptr, false);
        if (state.is_discarded())
            return names;
        for (const auto& registration : state.value("registrations", nlohmann::json::array()))
            names.push_back(registration.value("fileName", std::string()));
        return names;
    }

    std::unique_ptr<Child> standin_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::vector<std::string> images_;
    std::string controlUrl_;
};

} // namespace

// The stand-in closes connections idle for a second; every step after a
// pause writes to a connection the server has closed.
TEST_F(ShellAlive, PausesLongerThanTheServersKeepAliveNeverKillTheProgram)
{
    ASSERT_EQ(::access(helperPath().c_str(), X_OK), 0) << helperPath();
    const Run run = runHelper("upload", 1600);
    ASSERT_TRUE(run.status) << "the program did not end\n" << run.output;
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << describe(*run.status) << "\n" << run.output;
    EXPECT_NE(run.output.find("completed"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(queueFile()), "") << "every image was registered";
}

// What the platform does when its display connection breaks: exit() from
// inside the event loop, with windows, jobs and connections all alive.
TEST_F(ShellAlive, AnExitFromInsideTheEventLoopEndsCleanlyWithTheQueueWritten)
{
    // With its control listener, to tell what it registered.
    restartStandin(R"({"seed": 1, "paths": {}})");
    ASSERT_FALSE(HasFatalFailure());
    const Run run = runHelper("exit", 0);
    ASSERT_TRUE(run.status) << "the program did not end\n" << run.output;
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 1) << describe(*run.status) << "\n" << run.output;
    EXPECT_NE(run.output.find("exiting"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    // The job's lines were written before its first post: the file lists
    // every image the service has not registered, and, as after a kill, at
    // most one registered image per channel whose line was still on its way out.
    const std::string queue = readFile(queueFile());
    const std::vector<std::string> registered = registeredNames();
    int registeredAndListed = 0;
    for (const auto& image : images_) {
        const std::string name = std::filesystem::path(image).filename().string();
        const bool isRegistered = std::find(registered.begin(), registered.end(), name) != registered.end();
        const bool listed = queue.find("<sp>imagePath=" + image + "\n") != std::string::npos;
        EXPECT_TRUE(isRegistered || listed) << name << " is lost\nqueue:\n" << queue;
        registeredAndListed += isRegistered && listed ? 1 : 0;
    }
    EXPECT_LE(registeredAndListed, 3) << "queue:\n" << queue;
}

// Quick start, upload, quit, over and over, half of them quitting while the
// job's requests are under way: no failure at exit.
TEST_F(ShellAlive, QuickStartUploadQuitCyclesNeverFailAtExit)
{
    for (int i = 0; i < 16; ++i) {
        const Run run = runHelper(i % 2 ? "quit" : "upload", 0, i);
        ASSERT_TRUE(run.status) << "run " << i << " did not end\n" << run.output;
        ASSERT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
            << "run " << i << ": " << describe(*run.status) << "\n" << run.output;
        ASSERT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
    }
}

// File > Quit during an upload asks every window before any closes, and No
// keeps them all open and the upload going.
TEST_F(ShellAlive, QuitAnsweredNoClosesNothingAndTheUploadGoesOn)
{
    const Run run = runHelper("quit-no", 0);
    ASSERT_TRUE(run.status) << "the program did not end\n" << run.output;
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << describe(*run.status) << "\n" << run.output;
    EXPECT_NE(run.output.find("asked with every window open"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("still open"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("completed"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(queueFile()), "") << "every image was registered";
}

// A quit the user asks for while registrations are being answered hears
// those answers and takes their lines out: no image the service registered
// stays queued for the next resume to send again, and none it did not is lost.
TEST_F(ShellAlive, AQuitAnsweredYesLeavesNoRegisteredImageQueued)
{
    // Every registration is answered slowly, byte by byte, after the
    // service has taken it.
    restartStandin(R"({"seed": 3, "paths": {"/gallery/event_handler/newupload": )"
                   R"({"slowBody": 1.0, "slowBodyMsPerByte": 40}}})");
    ASSERT_FALSE(HasFatalFailure());
    const Run run = runHelper("quit-yes", 0);
    ASSERT_TRUE(run.status) << "the program did not end\n" << run.output;
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << describe(*run.status) << "\n" << run.output;
    ASSERT_NE(run.output.find("quitting"), std::string::npos) << run.output;
    // A reply still trickling when the program ended reaches nobody; let it end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::string> registered = registeredNames();
    EXPECT_FALSE(registered.empty()) << "the quit came before any registration reached the service";
    const std::string queue = readFile(queueFile());
    for (const auto& image : images_) {
        const std::string name = std::filesystem::path(image).filename().string();
        const bool isRegistered = std::find(registered.begin(), registered.end(), name) != registered.end();
        const bool listed = queue.find("<sp>imagePath=" + image + "\n") != std::string::npos;
        EXPECT_NE(isRegistered, listed) << name << (isRegistered ? " is registered and still queued" : " is lost")
                                        << "\nqueue:\n" << queue;
    }
}
