/*
 * Prints benchmark runs as a fixed-width table and judges them against targets. print writes a
 * line for each run a row holds, a ratio line when floor and program both succeeded, and then the
 * verdicts of all rows. verdicts works from the row alone, so the printed list and anyTargetMissed
 * agree. Figures that were not measured are empty optionals: the table shows "-", and a target
 * that needs them is either left out or counted as missed. A failed program run drops its targets,
 * so anyRunFailed must be asked as well as anyTargetMissed.
 */
#include "bench/ResultTable.h"

#include <cstdio>

namespace bench {
namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    // snprintf cuts the text at 63 characters plus the terminator, so a huge value cannot overrun
    // the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string cell(const std::string& text, int width, bool left = false)
{
    // Text as wide as the column or wider is returned whole, which shifts the rest of the line but
    // loses no digits. "1.5" in width 9 gets six spaces.
    const int pad = width - static_cast<int>(text.size());
    if (pad <= 0)
        return text;
    return left ? text + std::string(static_cast<std::size_t>(pad), ' ') : std::string(static_cast<std::size_t>(pad), ' ') + text;
}

std::string optionalCell(const std::optional<double>& value, int decimals)
{
    // The dash keeps "not measured" apart from a measured zero.
    return value ? fixed(*value, decimals) : "-";
}

constexpr int kWorkloadWidth = 34;
constexpr int kCpuWidth = 14;

// Milliseconds per image from the start of the upload to a registration.
double msPerImage(double seconds, int images)
{
    // The caller must pass a count above zero. 2 s over 400 images is 5 ms.
    return seconds / images * 1e3;
}

// Writes one run as one line. The widths must match the heading and the ratio line in print,
// column by column.
void printRun(std::ostream& out, const std::string& workload, const char* client, const RunResult& r)
{
    out << cell(workload, kWorkloadWidth, true) << cell(client, 9, true);
    // A failed run shows its error in place of the figures, which may be incomplete.
    if (!r.ok) {
        out << "FAILED: " << r.error << "\n";
        return;
    }
    std::string rss = optionalCell(r.peakRssMiB, 1);
    // The bracketed figure appears only when it was measured, as in "85.2 (40.1)".
    if (r.rssBeforeUploadMiB)
        rss += " (" + fixed(*r.rssBeforeUploadMiB, 1) + ")";
    std::string cpu = optionalCell(r.cpuSeconds, 2);
    if (r.systemCpuSeconds)
        cpu += " (" + fixed(*r.systemCpuSeconds, 2) + ")";
    // 409600 bytes over 100 images is 4.0 KiB each. Without a byte count or without images the
    // cell is a dash.
    const std::string queuePerImage =
        r.writtenBytes && r.images > 0 ? fixed(static_cast<double>(*r.writtenBytes) / 1024.0 / r.images, 1) : "-";
    out << cell(std::to_string(r.images), 7) << cell(fixed(static_cast<double>(r.bytes) / (1024.0 * 1024.0), 1), 9)
        << cell(fixed(r.seconds, 3), 9) << cell(fixed(r.imagesPerSecond(), 1), 10) << cell(fixed(r.mibPerSecond(), 1), 9)
        << cell(rss, 20) << cell(optionalCell(r.longestStallMs, 1), 11) << cell(optionalCell(r.interfaceCpuSeconds, 2), 9)
        << cell(cpu, kCpuWidth) << cell(optionalCell(r.completedSeconds, 2), 12)
        << cell(optionalCell(r.firstStoragePostSeconds, 3), 13) << cell(queuePerImage, 15) << "\n";
}

} // namespace

void ResultTable::print(std::ostream& out) const
{
    out << cell("workload", kWorkloadWidth, true) << cell("client", 9, true) << cell("images", 7) << cell("MiB", 9)
        << cell("wall s", 9) << cell("images/s", 10) << cell("MiB/s", 9) << cell("peak RSS MiB (pre)", 20)
        << cell("stall ms", 11) << cell("UI cpu s", 9) << cell("cpu s (sys)", kCpuWidth) << cell("completed s", 12)
        << cell("1st post s", 13) << cell("queue KiB/img", 15) << "\n";
    for (const auto& row : rows_) {
        if (row.floor)
            printRun(out, row.workload.title, "floor", *row.floor);
        // The title stands on the first line of its row only: the floor's if there is one,
        // otherwise the program's.
        if (row.program)
            printRun(out, row.floor ? "" : row.workload.title, "program", *row.program);
        // Both runs must have succeeded with a positive time, since each time serves as a divisor.
        if (row.floor && row.program && row.floor->ok && row.program->ok && row.floor->seconds > 0
            && row.program->seconds > 0) {
            // Above 1 the program was slower. 12 s against 10 s prints 1.20x for the time and
            // 0.83x for both rates, which are the inverse when both runs moved the same images.
            const double wall = row.program->seconds / row.floor->seconds;
            // The blank 16 spans the images and MiB columns, 7 and 9 wide.
            out << cell("", kWorkloadWidth) << cell("ratio", 9, true) << cell("", 16) << cell(fixed(wall, 2) + "x", 9)
                << cell(fixed(1 / wall, 2) + "x", 10) << cell(fixed(1 / wall, 2) + "x", 9);
            // The blanks below span peak RSS, stall and UI processor time, so that this ratio
            // lands under the cpu column.
            if (row.floor->cpuSeconds && row.program->cpuSeconds && *row.floor->cpuSeconds > 0)
                out << cell("", 20 + 11 + 9) << cell(fixed(*row.program->cpuSeconds / *row.floor->cpuSeconds, 2) + "x", kCpuWidth);
            out << "\n";
        }
        // Subset runs carry no title; their smaller image count tells them apart from the full
        // runs above.
        if (row.floorSubset)
            printRun(out, "", "floor", *row.floorSubset);
        if (row.programSubset)
            printRun(out, "", "program", *row.programSubset);
    }
    out << "\nTargets\n";
    for (const auto& row : rows_)
        for (const auto& v : verdicts(row))
            out << "  " << cell(v.met ? "met" : "MISSED", 7, true) << row.workload.title << ": " << v.text << "\n";
}

// Builds the verdicts in the order they are printed. A target the workload does not ask for, or
// whose runs are absent or failed, yields no verdict.
std::vector<ResultTable::Verdict> ResultTable::verdicts(const Row& row) const
{
    std::vector<Verdict> out;
    // Also guards the dereferences of row.program below, so it must be tested before them.
    const bool programOk = row.program && row.program->ok;
    if (row.workload.wallTimeTarget && row.floor && row.floor->ok && programOk && row.floor->seconds > 0) {
        // The unrounded ratio is compared, so 1.104 prints as 1.10x and still misses the limit of
        // 1.1.
        const double ratio = row.program->seconds / row.floor->seconds;
        out.push_back({"wall time " + fixed(ratio, 2) + "x the floor's (at most " + fixed(kWallTimeRatio, 2) + "x)",
                       ratio <= kWallTimeRatio});
    }
    if (row.workload.cpuTarget && row.floor && row.floor->ok && programOk && row.floor->cpuSeconds
        && row.program->cpuSeconds && *row.floor->cpuSeconds > 0) {
        // 3 s against 2 s is 1.5, which is still met because the limit itself passes.
        const double ratio = *row.program->cpuSeconds / *row.floor->cpuSeconds;
        out.push_back({"processor time " + fixed(*row.program->cpuSeconds, 2) + " s, " + fixed(ratio, 2)
                           + "x the floor's workers' " + fixed(*row.floor->cpuSeconds, 2) + " s (at most "
                           + fixed(kCpuRatio, 2) + "x)",
                       ratio <= kCpuRatio});
    }
    if (row.workload.perImageScaleImages > 0 && programOk && row.programSubset && row.programSubset->ok) {
        const RunResult& whole = *row.program;
        const RunResult& part = *row.programSubset;
        // The whole job needs both of its times and the small job its last registration; otherwise
        // the target counts as missed.
        if (whole.secondsToLastRegistration && whole.secondsToScaleImages && part.secondsToLastRegistration) {
            // 1000 images in 55 s are 55 ms each and 100 images in 5 s are 50 ms, a ratio of
            // 1.10x. A ratio well above 1 means that the cost per image grows with the size of the
            // job.
            const double all = msPerImage(*whole.secondsToLastRegistration, whole.images);
            const double few = msPerImage(*part.secondsToLastRegistration, part.images);
            std::string text = "the program's time per image " + fixed(all, 3) + " ms in the job of "
                               + std::to_string(whole.images) + ", " + fixed(few, 3) + " ms in a job of "
                               + std::to_string(part.images) + ": " + fixed(all / few, 2) + "x (at most "
                               + fixed(kPerImageScaleRatio, 2) + "x); over the first " + std::to_string(whole.scaleImages)
                               + " of the " + std::to_string(whole.images) + " "
                               + fixed(msPerImage(*whole.secondsToScaleImages, whole.scaleImages), 3) + " ms";
            // The floor's figures are added for comparison only and do not affect the verdict.
            if (row.floor && row.floor->ok && row.floor->secondsToScaleImages && row.floor->secondsToLastRegistration)
                text += "; the floor's " + fixed(msPerImage(*row.floor->secondsToLastRegistration, row.floor->images), 3)
                        + " ms over all, " + fixed(msPerImage(*row.floor->secondsToScaleImages, row.floor->scaleImages), 3)
                        + " ms over the first " + std::to_string(row.floor->scaleImages);
            out.push_back({text, all / few <= kPerImageScaleRatio});
        } else {
            // A target that was asked for but cannot be measured is reported as missed, so that
            // the gap is noticed.
            out.push_back({"the stand-in saw too few registrations for the time per image", false});
        }
    }
    if (row.workload.queueBytesTarget && programOk) {
        const RunResult& p = *row.program;
        if (p.writtenBytes && p.images > 0) {
            // The comparison is made in bytes; KiB and MiB appear only in the text.
            const double perImage = static_cast<double>(*p.writtenBytes) / p.images;
            out.push_back({"queue file writes " + fixed(perImage / 1024.0, 2) + " KiB per registered image, "
                               + fixed(static_cast<double>(*p.writtenBytes) / (1024.0 * 1024.0), 1)
                               + " MiB in all (at most " + fixed(kQueueBytesPerImage / 1024.0, 0) + " KiB)",
                           perImage <= kQueueBytesPerImage});
        } else {
            out.push_back({"the program's writes to the disk are not known (no write_bytes in /proc/self/io)", false});
        }
    }
    // No workload flag is needed here: two successful floor runs with images are enough. The check
    // shows whether the floor itself slows down per image at the larger count, which would distort
    // comparisons with it.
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
        // The memory workloads get the tighter limit, 120 MiB instead of 150. The comparison is
        // strict, so exactly 120.0 misses.
        const double limit = row.workload.memoryTarget ? kPeakRssMiB : kAnyPeakRssMiB;
        out.push_back({"peak RSS " + fixed(*row.program->peakRssMiB, 1) + " MiB (under " + fixed(limit, 0) + " MiB)",
                       *row.program->peakRssMiB < limit});
    }
    if (row.workload.resumeJobs > 0 && programOk) {
        const auto wait = row.program->firstStoragePostSeconds;
        // Without a first post the verdict is a miss with its own text; wait is tested before each
        // use of its value.
        out.push_back({wait ? "from Yes to the first storage post " + fixed(*wait, 3) + " s (under "
                                  + fixed(kFirstPostSeconds, 0) + " s)"
                            : std::string("no storage post seen after Yes"),
                       wait && *wait < kFirstPostSeconds});
    }
    // Judged for every successful program run that has a stall figure, whatever the workload.
    // Exactly 50 ms is still met.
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
    // A run that is absent does not count as failed, so an empty table gives false.
    for (const auto& row : rows_)
        if ((row.floor && !row.floor->ok) || (row.program && !row.program->ok) || (row.floorSubset && !row.floorSubset->ok)
            || (row.programSubset && !row.programSubset->ok))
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
