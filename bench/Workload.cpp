#include "bench/Workload.h"

namespace bench {

using namespace std::chrono_literals;

const std::vector<Workload>& Workload::all()
{
    static const std::vector<Workload> workloads = {
        {.id = "a", .title = "(a) 300 x 200 KiB", .images = 300, .imageBytes = 200 * kKiB, .wallTimeTarget = true,
         .cpuTarget = true},
        {.id = "b", .title = "(b) 40 x 25 MiB", .images = 40, .imageBytes = 25 * kMiB, .wallTimeTarget = true,
         .timeLimit = 900s},
        // The largest image the program accepts is 28 MiB.
        {.id = "c", .title = "(c) 3 x 28 MiB, one job", .images = 3, .imageBytes = 28 * kMiB, .tiffEvery = 3,
         .memoryTarget = true},
        {.id = "d", .title = "(d) 100 x 1 MiB, 30 ms replies", .images = 100, .imageBytes = 1 * kMiB,
         .replyDelay = 30ms, .wallTimeTarget = true, .cpuTarget = true},
        // A card of thumbnails: what costs per image, not per byte, shows here.
        {.id = "e", .title = "(e) 3000 x 20 KiB, one job", .images = 3000, .imageBytes = 20 * kKiB,
         .wallTimeTarget = true, .cpuTarget = true, .floorScaleImages = 300},
        {.id = "f", .title = "(f) resume 10000 x 20 KiB, 5 jobs", .images = 10000, .imageBytes = 20 * kKiB,
         .timeLimit = 900s, .resumeJobs = 5},
        // A wedding's proofs: whatever grows with the queue shows here.
        {.id = "g", .title = "(g) 10000 x 20 KiB, one job", .images = 10000, .imageBytes = 20 * kKiB,
         .wallTimeTarget = true, .cpuTarget = true, .timeLimit = 900s, .perImageScaleImages = 3000,
         .queueBytesTarget = true},
        // A service far away: what the program spends while it waits shows here.
        {.id = "h", .title = "(h) 300 x 200 KiB, 50 ms replies", .images = 300, .imageBytes = 200 * kKiB,
         .replyDelay = 50ms, .wallTimeTarget = true, .cpuTarget = true},
    };
    return workloads;
}

std::vector<Workload> Workload::smoke()
{
    return {
        {.id = "smoke", .title = "smoke: 5 x 64 KiB, 5 ms replies", .images = 5, .imageBytes = 64 * kKiB,
         .replyDelay = 5ms, .tiffEvery = 3, .timeLimit = 20s},
        {.id = "smoke-resume", .title = "smoke: resume 4 x 16 KiB, 2 jobs", .images = 4, .imageBytes = 16 * kKiB,
         .tiffEvery = 3, .timeLimit = 60s, .resumeJobs = 2},
    };
}

} // namespace bench
