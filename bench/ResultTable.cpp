#include "bench/ResultTable.h"

#include <cstdio>

namespace bench {
namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string cell(const std::string& text, int width, bool left = false)
{
    const int pad = width - static_cast<int>(text.size());
    if (pad <= 0)
        return text;
    return left ? text + std::string(static_cast<std::size_t>(pad), ' ') : std::string(static_cast<std::size_t>(pad), ' ') + text;
}

std::string optionalCell(const std::optional<double>& value, int decimals)
{
    return value ? fixed(*value, decimals) : "-";
}

constexpr int kWorkloadWidth = 34;

void printRun(std::ostream& out, const std::string& workload, const char* client, const RunResult& r)
{
    out << cell(workload, kWorkloadWidth, true) << cell(client, 9, true);
    if (!r.ok) {
        out << "FAILED: " << r.error << "\n";
        return;
    }
    std::string rss = optionalCell(r.peakRssMiB, 1);
    if (r.rssBeforeUploadMiB)
        rss += " (" + fixed(*r.rssBeforeUploadMiB, 1) + ")";
    out << cell(std::to_string(r.images), 7) << cell(fixed(static_cast<double>(r.bytes) / (1024.0 * 1024.0), 1), 9)
        << cell(fixed(r.seconds, 3), 9) << cell(fixed(r.imagesPerSecond(), 1), 10) << cell(fixed(r.mibPerSecond(), 1), 9)
        << cell(rss, 20) << cell(optionalCell(r.longestStallMs, 1), 11) << cell(optionalCell(r.interfaceCpuSeconds, 2), 9)
        << cell(optionalCell(r.completedSeconds, 2), 12) << cell(optionalCell(r.firstStoragePostSeconds, 3), 13) << "\n";
}

} // namespace

void ResultTable::print(std::ostream& out) const
{
    out << cell("workload", kWorkloadWidth, true) << cell("client", 9, true) << cell("images", 7) << cell("MiB", 9)
        << cell("wall s", 9) << cell("images/s", 10) << cell("MiB/s", 9) << cell("peak RSS MiB (pre)", 20)
        << cell("stall ms", 11) << cell("UI cpu s", 9) << cell("completed s", 12) << cell("1st post s", 13) << "\n";
    for (const auto& row : rows_) {
        if (row.floor)
            printRun(out, row.workload.title, "floor", *row.floor);
        if (row.program)
            printRun(out, row.floor ? "" : row.workload.title, "program", *row.program);
        if (row.floor && row.program && row.floor->ok && row.program->ok && row.floor->seconds > 0
            && row.program->seconds > 0) {
            const double wall = row.program->seconds / row.floor->seconds;
            out << cell("", kWorkloadWidth) << cell("ratio", 9, true) << cell("", 16) << cell(fixed(wall, 2) + "x", 9)
                << cell(fixed(1 / wall, 2) + "x", 10) << cell(fixed(1 / wall, 2) + "x", 9) << "\n";
        }
        if (row.floorSubset)
            printRun(out, "", "floor", *row.floorSubset);
    }
    out << "\nTargets\n";
    for (const auto& row : rows_)
        for (const auto& v : verdicts(row))
            out << "  " << cell(v.met ? "met" : "MISSED", 7, true) << row.workload.title << ": " << v.text << "\n";
}

std::vector<ResultTable::Verdict> ResultTable::verdicts(const Row& row) const
{
    std::vector<Verdict> out;
    const bool programOk = row.program && row.program->ok;
    if (row.workload.wallTimeTarget && row.floor && row.floor->ok && programOk && row.floor->seconds > 0) {
        const double ratio = row.program->seconds / row.floor->seconds;
        out.push_back({"wall time " + fixed(ratio, 2) + "x the floor's (at most " + fixed(kWallTimeRatio, 2) + "x)",
                       ratio <= kWallTimeRatio});
    }
    if (row.floorSubset && row.floorSubset->ok && row.floor && row.floor->ok && row.floorSubset->images > 0
        && row.floor->images > 0) {
        const double few = row.floorSubset->seconds / row.floorSubset->images * 1e3;
        const double all = row.floor->seconds / row.floor->images * 1e3;
        out.push_back({"the floor's time per image " + fixed(all, 2) + " ms at " + std::to_string(row.floor->images)
                           + " images, " + fixed(few, 2) + " ms at " + std::to_string(row.floorSubset->images) + ": "
                           + fixed(all / few, 2) + "x (at most " + fixed(kFloorScaleRatio, 2) + "x)",
                       all / few <= kFloorScaleRatio});
    }
    if (programOk && row.program->peakRssMiB) {
        const double limit = row.workload.memoryTarget ? kPeakRssMiB : kAnyPeakRssMiB;
        out.push_back({"peak RSS " + fixed(*row.program->peakRssMiB, 1) + " MiB (under " + fixed(limit, 0) + " MiB)",
                       *row.program->peakRssMiB < limit});
    }
    if (row.workload.resumeJobs > 0 && programOk) {
        const auto wait = row.program->firstStoragePostSeconds;
        out.push_back({wait ? "from Yes to the first storage post " + fixed(*wait, 3) + " s (under "
                                  + fixed(kFirstPostSeconds, 0) + " s)"
                            : std::string("no storage post seen after Yes"),
                       wait && *wait < kFirstPostSeconds});
    }
    if (programOk && row.program->longestStallMs)
        out.push_back({"longest event-loop stall " + fixed(*row.program->longestStallMs, 1) + " ms, "
                           + fixed(row.program->longestStallAtSeconds, 2)
                           + (row.workload.resumeJobs > 0 ? " s after Yes, " : " s after Upload, ")
                           + fixed(row.program->longestStallCpuMs, 1) + " ms of it on the processor, preempted "
                           + std::to_string(row.program->longestStallPreemptions) + " times (at most "
                           + fixed(kStallMs, 0) + " ms)",
                       *row.program->longestStallMs <= kStallMs});
    return out;
}

bool ResultTable::anyRunFailed() const
{
    for (const auto& row : rows_)
        if ((row.floor && !row.floor->ok) || (row.program && !row.program->ok) || (row.floorSubset && !row.floorSubset->ok))
            return true;
    return false;
}

bool ResultTable::anyTargetMissed() const
{
    for (const auto& row : rows_)
        for (const auto& v : verdicts(row))
            if (!v.met)
                return true;
    return false;
}

} // namespace bench
