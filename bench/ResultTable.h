#pragma once

#include "bench/RunResult.h"
#include "bench/Workload.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// The benchmark's one table: per workload the floor, the program and their
// ratio, then each target with its verdict.
class ResultTable final {
public:
    struct Row final {
        Workload workload;
        std::optional<RunResult> floor;
        std::optional<RunResult> program;
        // The floor over the first `workload.floorScaleImages` images only.
        std::optional<RunResult> floorSubset;
        // The program over the first `workload.perImageScaleImages` images only.
        std::optional<RunResult> programSubset;
    };

    static constexpr double kWallTimeRatio = 1.1;
    static constexpr double kPeakRssMiB = 120;
    static constexpr double kAnyPeakRssMiB = 150;
    // The floor's time per image at its full count over that at its subset.
    static constexpr double kFloorScaleRatio = 1.3;
    // A resume: from Yes to the first storage post.
    static constexpr double kFirstPostSeconds = 2;
    static constexpr double kStallMs = 50;
    // The program's processor time over the floor's workers'.
    static constexpr double kCpuRatio = 1.5;
    // The program's time per image in the whole job against that in a job of its first images.
    static constexpr double kPerImageScaleRatio = 1.2;
    // What the program writes to its queue file, per registered image.
    static constexpr double kQueueBytesPerImage = 4096;

    void add(Row row) { rows_.push_back(std::move(row)); }
    void print(std::ostream& out) const;
    // True when a run failed or, for the workloads that carry targets, a target was missed.
    bool anyRunFailed() const;
    bool anyTargetMissed() const;

private:
    struct Verdict final {
        std::string text;
        bool met = false;
    };
    std::vector<Verdict> verdicts(const Row& row) const;

    std::vector<Row> rows_;
};

} // namespace bench
