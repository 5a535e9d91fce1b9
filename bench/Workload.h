#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One benchmark case: how many images of what size, sent as one upload, and
// how far away the service seems.
struct Workload final {
    std::string id;     // what the command line names it by
    std::string title;  // what the table calls it
    int images = 0;
    std::uint64_t imageBytes = 0;
    std::chrono::milliseconds replyDelay{0};
    // Every n-th image is a TIFF, the others JPEG.
    int tiffEvery = 5;
    // What the targets ask of this case.
    bool wallTimeTarget = false;
    bool memoryTarget = false;
    // The program's processor time against the floor's.
    bool cpuTarget = false;
    // A run that takes longer has failed.
    std::chrono::seconds timeLimit{600};
    // When set, the floor also uploads only this many of the images, so that
    // its time per image at both counts shows whether the stand-in keeps up.
    int floorScaleImages = 0;
    // When set, the images are not chosen but found queued from an earlier
    // session over this many image categories: the program logs in, is
    // answered Yes, and resumes one job per category.
    int resumeJobs = 0;
    // When set, the program also uploads only this many of the images, as a
    // job of its own, and its time per image in the whole job is held against
    // its time per image in that one. (Its first registrations within the
    // whole job would not do: a cost that grows with the job's queue is at its
    // highest there.)
    int perImageScaleImages = 0;
    // What the program writes to its queue file per registered image.
    bool queueBytesTarget = false;

    std::uint64_t totalBytes() const { return imageBytes * static_cast<std::uint64_t>(images); }

    // The cases of the benchmark, in their order.
    static const std::vector<Workload>& all();
    // A few small images, to show in seconds that every road still works.
    static std::vector<Workload> smoke();
};

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * 1024;

} // namespace bench
