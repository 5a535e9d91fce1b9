#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bench {

// What one client's run of one workload measured.
struct RunResult final {
    bool ok = false;
    std::string error;
    int runs = 1;
    int images = 0;
    std::uint64_t bytes = 0;
    // From the first request of the upload (for the program, the press of
    // Upload or the Yes to resuming) to the reply that registered its last image.
    double seconds = 0;
    // The program only: from the press of Upload to the row's "Upload Completed".
    std::optional<double> completedSeconds;
    // The program only: CPU time its interface thread spent on the upload.
    std::optional<double> interfaceCpuSeconds;
    // Processor time, user and system, over the same span as `seconds`: for
    // the program its whole process, for the floor its workers' threads.
    std::optional<double> cpuSeconds;
    std::optional<double> systemCpuSeconds;
    // The program only: the bytes its process wrote to files on the disk from
    // the press of Upload (or Yes) to "Upload Completed" (write_bytes of
    // /proc/self/io, counted by the page cache); the queue file is all it writes then.
    std::optional<std::uint64_t> writtenBytes;
    // The program only: its peak resident memory, over the whole run and just before Upload.
    std::optional<double> peakRssMiB;
    std::optional<double> rssBeforeUploadMiB;
    // The program only: the longest time its event loop went without a turn during the upload.
    std::optional<double> longestStallMs;
    double longestStallAtSeconds = 0;  // after the press of Upload
    double longestStallCpuMs = 0;      // the interface thread's CPU time within it
    long longestStallPreemptions = 0;  // times the system took the processor from it meanwhile

    // A resume only: when the road answered Yes to resuming, and from then to
    // the first storage post the stand-in received.
    std::optional<std::chrono::system_clock::time_point> answeredYesAt;
    std::optional<double> firstStoragePostSeconds;

    // When the upload began (the floor's first request, the program's press
    // of Upload or Yes), on the clock the stand-in's request log keeps.
    std::optional<std::chrono::system_clock::time_point> startedAt;
    // From the stand-in's log: seconds from `startedAt` until it received the
    // registration of the n-th image (`scaleImages` of them) and of the last.
    int scaleImages = 0;
    std::optional<double> secondsToScaleImages;
    std::optional<double> secondsToLastRegistration;

    double imagesPerSecond() const { return seconds > 0 ? images / seconds : 0; }
    double mibPerSecond() const { return seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0; }
};

} // namespace bench
