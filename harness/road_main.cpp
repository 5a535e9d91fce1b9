// plinthway-road: the program's upload road (or its resume after a crash) in
// a process of its own, so that its memory is measured alone and it can be
// killed at any moment. The benchmark and the reliability suite start it
// with the stand-in's settings in the environment and read the report it
// writes.

#include "harness/ProgramRoad.h"
#include "framework/Runtime.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

// Exits with 2 for wrong usage, before anything has run and without a report, with 1 when the run
// failed and with 0 when it succeeded.
int main(int argc, char** argv)
{
    drive::ProgramRoad::Plan plan;
    std::string report;
    std::string imagesFile;
    // Options come as pairs of name and value; the bound keeps argv[i + 1] in range when the last
    // name has no value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--account") plan.accountNo = value;
        else if (name == "--password") plan.password = value;
        else if (name == "--event") plan.eventId = std::atoi(value.c_str());
        else if (name == "--collection") plan.collectionId = std::atoi(value.c_str());
        else if (name == "--images") imagesFile = value;
        else if (name == "--home") plan.home = value;
        else if (name == "--resources") plan.resources = value;
        else if (name == "--time-limit") plan.timeLimit = std::chrono::seconds(std::atoi(value.c_str()));
        else if (name == "--report") report = value;
        else if (name == "--resume") plan.resumeJobs = std::atoi(value.c_str());
        else if (name == "--mode" && (value == "upload" || value == "resume"))
            plan.mode = value == "upload" ? drive::ProgramRoad::Mode::Upload : drive::ProgramRoad::Mode::Resume;
        else if (name == "--time-scale") plan.timeScale = std::atof(value.c_str());
        else if (name == "--idle-limit") plan.idleLimit = std::chrono::seconds(std::atoi(value.c_str()));
        else if (name == "--disk-faults") plan.diskFaults = value == "1";
        else {
            // A --mode with a value other than "upload" or "resume" ends here too, because its
            // branch tests name and value together.
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    // A list that is not given or cannot be opened leaves plan.images empty, which the check below
    // accepts only for a resume.
    std::ifstream list(imagesFile);
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            plan.images.push_back(line);
    const bool resuming = plan.mode == drive::ProgramRoad::Mode::Resume;
    // Written as !(x > 0) so that a NaN is refused along with zero and negative values. Text that
    // is no number is refused as well, since atof turns it into 0.
    if (report.empty() || (plan.images.empty() && !resuming) || plan.home.empty() || !(plan.timeScale > 0)) {
        std::cerr << "usage: plinthway-road [--mode upload] --images LIST --home DIR --report FILE [--account A"
                     " --password P --event ID --collection ID --resources DIR --time-limit S --time-scale F"
                     " --idle-limit S --resume JOBS --disk-faults 1]\n"
                     "       plinthway-road --mode resume --home DIR --report FILE [the same options but --images]\n";
        return 2;
    }

    // The last argument 0 keeps a platform that the environment already names. It has to be set
    // before the runtime starts, because Qt reads it when the application object is made.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    framework::Runtime::initialize(argc, argv);
    // The outcome is held by value, so it can still be read after the runtime has been shut down.
    const drive::ProgramRoad::Outcome outcome = drive::ProgramRoad(plan).run();
    framework::Runtime::shutdown();

    // A failed run is reported as well, with `ok` false and the reason in `error`, so the reader
    // need not rely on the exit code alone.
    nlohmann::json out = {
        {"ok", outcome.ok},
        {"error", outcome.error},
        {"loginSeconds", outcome.loginSeconds},
        {"registeredSeconds", outcome.registeredSeconds},
        {"completedSeconds", outcome.completedSeconds},
        {"begunAtNs", outcome.begunAtNs},
        {"interfaceCpuSeconds", outcome.interfaceCpuSeconds},
        {"processCpuSeconds", outcome.processCpuSeconds},
        {"processSystemCpuSeconds", outcome.processSystemCpuSeconds},
        {"writtenBytes", outcome.writtenBytes},
        {"peakRssKiB", outcome.peakRssKiB},
        {"rssBeforeUploadKiB", outcome.rssBeforeUploadKiB},
        {"longestStallMs", outcome.longestStallMs},
        {"longestStallAtMs", outcome.longestStallAtMs},
        {"longestStallCpuMs", outcome.longestStallCpuMs},
        {"longestStallPreemptions", outcome.longestStallPreemptions},
        {"resumeOffered", outcome.resumeOffered},
        {"queueMessages", outcome.queueMessages},
    };
    // This key is present only when jobs were to be resumed, so a reader must test for it.
    if (plan.resumeJobs > 0)
        out["answeredYesAtNs"] = outcome.answeredYesAtNs;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // report before the process ends.
    std::ofstream(report) << out.dump(2) << "\n";
    return outcome.ok ? 0 : 1;
}
