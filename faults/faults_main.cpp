// plinthway-faults: the reliability suite (scripts/faults). The program's own
// road in processes of its own against plinthway-standin in another: uploads
// under a random fault plan, uploads killed at random moments then resumed,
// uploads whose working folder turns full or read-only, and uploads through
// an outage of the service. Prints one table of what the service ended up
// holding.

#include "faults/FaultSuite.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The caller picks the stream: standard output for --help, standard error for a mistake. The
// defaults quoted in the text repeat the initialisers in FaultSuite's run structs, so a change to
// one needs the same change in the other.
void usage(std::ostream& out)
{
    out << "usage: plinthway-faults [--seed N] [--only a|b|c|d] [--uploads N] [--images N] [--odds P]\n"
           "                        [--kills N] [--kill-images N] [--disks N] [--outages N] [--work DIR] [--keep]\n"
           "  --seed         seeds the fault plans, the kill moments and the images (default 1);\n"
           "                 the same seed repeats a run as far as the timing of its requests allows\n"
           "  --only         run one part: (a) uploads under faults, (b) uploads killed and resumed,\n"
           "                 (c) the working folder full or read-only, (d) an outage of the service\n"
           "  --uploads      uploads of part (a) (default 3), each of --images images (default 150)\n"
           "  --odds         the odds that one request meets a fault in part (a) (default 0.05)\n"
           "  --kills        kills of part (b) (default 30), each of an upload of --kill-images (default 12)\n"
           "  --disks        uploads of part (c) (default 3: full, read-only, full from the start), of 60 images;\n"
           "                 the working folder is a 1 MiB file system of its own, so this part must mount\n"
           "  --outages      uploads of part (d) (default 2) of 150 images, the service down for 4 s each\n"
           "  --work         where the images, homes, logs and the stand-in's data go (default: a new\n"
           "                 temporary folder, removed at the end unless --keep)\n";
}

} // namespace

// Exits with 0 when every trial of the parts run passed, 1 when a trial failed or the setup did,
// and 2 for arguments it cannot use.
int main(int argc, char** argv)
{
    faults::FaultSuite::Setup setup;
    faults::FaultSuite::FaultRun faultRun;
    faults::FaultSuite::KillRun killRun;
    faults::FaultSuite::DiskRun diskRun;
    faults::FaultSuite::OutageRun outageRun;
    bool runA = true, runB = true, runC = true, runD = true, keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        // Options without a value are dealt with before the check below, which would otherwise
        // refuse them as the last argument.
        if (arg == "--keep") {
            keep = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage(std::cerr);
            return 2;
        }
        // Takes the value along with its option, so the loop's own step lands on the next option:
        // with --seed 7 --only b, i goes from 1 to 2 here and then to 3.
        const std::string value = argv[++i];
        if (arg == "--seed") setup.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--only" && (value == "a" || value == "b" || value == "c" || value == "d"))
            runA = value == "a", runB = value == "b", runC = value == "c", runD = value == "d";
        else if (arg == "--uploads") faultRun.trials = std::atoi(value.c_str());
        else if (arg == "--images") faultRun.images = std::atoi(value.c_str());
        else if (arg == "--odds") faultRun.faultOdds = std::atof(value.c_str());
        else if (arg == "--kills") killRun.trials = std::atoi(value.c_str());
        else if (arg == "--kill-images") killRun.images = std::atoi(value.c_str());
        else if (arg == "--disks") diskRun.trials = std::atoi(value.c_str());
        else if (arg == "--outages") outageRun.trials = std::atoi(value.c_str());
        else if (arg == "--work") setup.workDir = value;
        else {
            usage(std::cerr);
            return 2;
        }
    }
    // Text that is not a number becomes 0 in atoi, so --images abc is refused here as well. A
    // killed upload needs at least two images, and the odds must lie between 0 and 1.
    if (faultRun.images < 1 || killRun.images < 2 || faultRun.faultOdds < 0 || faultRun.faultOdds > 1) {
        usage(std::cerr);
        return 2;
    }
    // Qt keeps a reference to argc and uses argv for as long as the application object lives; both
    // last until main returns. Made after the parsing, so --help and wrong arguments leave without
    // it.
    QCoreApplication app(argc, argv);

    // Found through the running binary, so the current directory does not matter. From
    // /opt/p/bin/plinthway-faults, binDir is /opt/p/bin and resources is
    // /opt/p/share/plinthway-uploader.
    setup.binDir = fs::read_symlink("/proc/self/exe").parent_path();
    setup.resources = setup.binDir.parent_path() / "share" / "plinthway-uploader";
    // Must be noted before workDir is filled in, because afterwards a made folder looks like one
    // given with --work. Only a made one is ever removed at the end.
    const bool madeWorkDir = setup.workDir.empty();
    if (madeWorkDir) {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "plinthway-faults-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "cannot make a temporary folder\n";
            return 1;
        }
        setup.workDir = pattern;
    }

    // The suite takes its setup by value, so every field has to be final by now; later changes to
    // setup would not reach it.
    faults::FaultSuite suite(setup);
    if (const std::string error = suite.start(); !error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::vector<faults::FaultSuite::Figures> rows;
    if (runA) {
        std::cerr << "(a) " << faultRun.trials << " uploads of " << faultRun.images << " images under faults...\n";
        rows.push_back(suite.uploadsUnderFaults(faultRun));
    }
    if (runB) {
        std::cerr << "(b) " << killRun.trials << " uploads of " << killRun.images << " images killed and resumed...\n";
        rows.push_back(suite.uploadsKilled(killRun));
    }
    if (runC) {
        std::cerr << "(c) " << diskRun.trials << " uploads of " << diskRun.images
                  << " images on a working folder that turns full or read-only...\n";
        rows.push_back(suite.uploadsOnFailingDisk(diskRun));
    }
    if (runD) {
        std::cerr << "(d) " << outageRun.trials << " uploads of " << outageRun.images
                  << " images through an outage of the service...\n";
        rows.push_back(suite.uploadsThroughOutage(outageRun));
    }
    suite.stop();

    std::cout << "\nReliability suite, seed " << setup.seed << " (time scale " << setup.timeScale << ")\n\n";
    faults::FaultSuite::printTable(std::cout, rows);
    bool allPassed = true;
    for (const auto& row : rows) {
        // Once false it stays false: a single row with 29 of 30 passed makes the exit code 1, yet
        // the loop goes on so that the failures of later rows are printed too.
        allPassed = allPassed && row.passed == row.trials;
        for (const auto& failure : row.failures)
            std::cout << "  " << failure << "\n";
    }
    // Taking the error code keeps a failed removal from throwing, so the exit code still tells
    // only how the trials went.
    std::error_code ec;
    if (madeWorkDir && !keep)
        fs::remove_all(setup.workDir, ec);
    else
        std::cout << "\nThe runs' files: " << setup.workDir.string() << "\n";
    return allPassed ? 0 : 1;
}
