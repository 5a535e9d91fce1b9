#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace drive {

class LoopMonitor;

// The program's own road of one upload, driven in this process the way a
// photographer goes it: log in, choose the event and collection, add the
// images with the file chooser, press Upload, and wait for the job's row to
// show every image registered and then "Upload Completed". Or the road after
// a crash: log in, answer Yes when the program offers to resume the queued
// images, and wait until every resumed job's row says "Upload Completed".
// The windows, jobs and HTTP clients are the program's; only the hands are
// the road's.
class ProgramRoad final {
public:
    enum class Mode { Upload, Resume };

    struct Plan final {
        Mode mode = Mode::Upload;
        std::string accountNo;
        std::string password;
        int eventId = 0;
        int collectionId = 0;
        std::vector<std::string> images;
        std::filesystem::path home;  // holds Documents and Desktop
        std::filesystem::path resources;
        std::chrono::seconds timeLimit{600};
        // When set, the images are not chosen: they are queued, in turn for
        // this many of the benchmark account's image categories, and the road
        // answers Yes to resuming them after the login.
        int resumeJobs = 0;
        // The program's timers and waits run this much faster (framework::Seams).
        double timeScale = 1.0;
        // Gives up when no job row's text changed for this long (0: never).
        std::chrono::seconds idleLimit{0};
        // The disk under the working folder may fail: the program's message
        // that the upload waits for its queue file is expected, and answered.
        bool diskFaults = false;
    };

    struct Outcome final {
        bool ok = false;
        std::string error;
        double loginSeconds = 0;
        // From the press of Upload (or the Yes to resuming).
        double registeredSeconds = 0;  // every image registered
        double completedSeconds = 0;   // "Upload Completed" on every job's row
        // The Yes to resuming, on the system clock, in nanoseconds since its epoch.
        std::int64_t answeredYesAtNs = 0;
        // The press of Upload (or the Yes), on the same clock.
        std::int64_t begunAtNs = 0;
        // CPU time of the interface thread until every image was registered.
        double interfaceCpuSeconds = 0;
        // CPU time of the whole process, user and system, over the same span.
        double processCpuSeconds = 0;
        double processSystemCpuSeconds = 0;
        // The bytes the process wrote to files on the disk until "Upload
        // Completed" (write_bytes of /proc/self/io); -1 when that is not known.
        std::int64_t writtenBytes = -1;
        std::int64_t peakRssKiB = 0;
        std::int64_t rssBeforeUploadKiB = 0;
        double longestStallMs = 0;
        double longestStallAtMs = 0;
        double longestStallCpuMs = 0;
        long longestStallPreemptions = 0;
        // Resume: the queue held lines, so the program had to offer the resume.
        bool resumeOffered = false;
        // The messages that the upload waits for its queue file, as shown.
        std::vector<std::string> queueMessages;
    };

    explicit ProgramRoad(Plan plan);
    ProgramRoad(const ProgramRoad&) = delete;
    ProgramRoad& operator=(const ProgramRoad&) = delete;

    // Needs the platform's application object; runs the program's start itself.
    Outcome run();

    // The process's resident memory (VmRSS) and its peak (VmHWM), in KiB.
    static std::int64_t statusKiB(const char* field);

private:
    bool login(Outcome& outcome);
    bool chooseEventAndCollection(Outcome& outcome);
    bool addImages(Outcome& outcome);
    bool upload(Outcome& outcome);
    bool resume(Outcome& outcome);
    std::size_t queuedCategories() const;
    void writeQueue() const;
    bool resumeQueued(Outcome& outcome);
    // The moment the upload starts: Upload pressed, or Yes answered.
    void markUploadStart();
    // Watches the job rows from `markUploadStart` until each reads "Upload Completed".
    bool watchJobs(Outcome& outcome, std::size_t jobs, const std::string& what);
    void finish();
    // Runs events until `done` holds; false (with `outcome.error` set to
    // `what`) when the time limit or an unexpected dialog came first.
    bool waitFor(const std::function<bool()>& done, Outcome& outcome, const std::string& what);

    Plan plan_;
    std::chrono::steady_clock::time_point deadline_;
    std::string unexpectedDialog_;
    std::vector<std::string> queueMessages_;
    std::vector<std::string> lastRowTexts_;
    std::chrono::steady_clock::time_point lastRowChange_;
    std::chrono::steady_clock::time_point lastIdleCheck_;
    LoopMonitor* monitor_ = nullptr;
    bool begun_ = false;
    std::chrono::steady_clock::time_point begunAt_;
    std::int64_t begunAtNs_ = 0;
    double cpuAtBegin_ = 0;
    double processUserCpuAtBegin_ = 0;
    double processSystemCpuAtBegin_ = 0;
    std::int64_t writtenBytesAtBegin_ = -1;
};

} // namespace drive
