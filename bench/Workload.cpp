#include "bench/Workload.h"

namespace bench {

using namespace std::chrono_literals;

const std::vector<Workload>& Workload::all()
{
    static const std::vector<Workload> workloads = {
        {"a", "(a) 300 x 200 KiB", 300, 200 * kKiB, 0ms, 5, true, false, 600s},
        {"b", "(b) 40 x 25 MiB", 40, 25 * kMiB, 0ms, 5, true, false, 900s},
        // The largest image the program accepts is 28 MiB.
        {"c", "(c) 3 x 28 MiB, one job", 3, 28 * kMiB, 0ms, 3, false, true, 600s},
        {"d", "(d) 100 x 1 MiB, 30 ms replies", 100, 1 * kMiB, 30ms, 5, true, false, 600s},
        // A card of thumbnails: what costs per image, not per byte, shows here.
        {"e", "(e) 3000 x 20 KiB, one job", 3000, 20 * kKiB, 0ms, 5, true, false, 600s, 300},
        {"f", "(f) resume 10000 x 20 KiB, 5 jobs", 10000, 20 * kKiB, 0ms, 5, false, false, 900s, 0, 5},
    };
    return workloads;
}

std::vector<Workload> Workload::smoke()
{
    return {
        {"smoke", "smoke: 5 x 64 KiB, 5 ms replies", 5, 64 * kKiB, 5ms, 3, false, false, 20s},
        {"smoke-resume", "smoke: resume 4 x 16 KiB, 2 jobs", 4, 16 * kKiB, 0ms, 3, false, false, 60s, 0, 2},
    };
}

} // namespace bench
