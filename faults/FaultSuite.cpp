#include "faults/FaultSuite.h"

#include "harness/ImageGenerator.h"
#include "harness/SmallDisk.h"
#include "standin/RequestPaths.h"

#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

namespace faults {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// seedJson and roadArguments both take the account and the ids from here, so that the child logs
// in to the account the service was seeded with.
constexpr const char* kAccountNo = "PW40001";
constexpr const char* kPassword = "faults-upload";
constexpr int kEventId = 4101;
constexpr int kCollectionId = 4201;

// The constants go into the JSON text without escaping, so they must not contain quotes or
// backslashes. The policy lifetime of 86400 seconds is a whole day.
std::string seedJson()
{
    return std::string(R"({"accounts": [{"accountNo": ")") + kAccountNo + R"(", "password": ")" + kPassword
           + R"(", "email": "faults@example.test", "quotaMB": 100000000, "usedMB": 0, "events": [{"id": )"
           + std::to_string(kEventId) + R"(, "name": "Reliability Shoot", "collections": [{"id": )"
           + std::to_string(kCollectionId)
           + R"(, "name": "Selects"}]}]}], "storage": {"policyLifetimeSeconds": 86400}})";
}

// This path follows the home folder that roadArguments passes to the child. The disk suite puts
// its small disk at this file's folder, so the two paths must change together.
fs::path queueFileOf(const fs::path& dir)
{
    return dir / "home" / "Documents" / "VNMPlinthwayUploads" / "incompleteUploads.txt";
}

// Measured on the steady clock, so that a change of the system's time during a trial does not
// distort the result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A missing key counts as zero, because an image that was never registered may have no entry at
// all. Using find leaves the map unchanged, where operator[] would insert an entry and could not
// be used on a const map.
int countOf(const std::map<std::string, int>& counts, const std::string& key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

int countOf(const std::map<std::uint64_t, int>& counts, std::uint64_t key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

// Keeps failure lines short: five names a to e give "a, b, c, d, ...", while four are listed in
// full with no dots.
std::string firstOf(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 4; ++i)
        text += (i ? ", " : "") + names[i];
    return text + (names.size() > 4 ? ", ..." : "");
}

} // namespace

// The seed is read from setup_ because the parameter has already been moved from. This relies on
// setup_ being declared before random_ in the class, since members are initialised in the order of
// their declaration.
FaultSuite::FaultSuite(Setup setup) : setup_(std::move(setup)), random_(setup_.seed) {}

std::string FaultSuite::start()
{
    std::error_code ec;
    fs::create_directories(setup_.workDir, ec);
    return standin_.start(setup_.binDir / "plinthway-standin", setup_.workDir / "standin", seedJson());
}

void FaultSuite::stop()
{
    standin_.stop();
}

std::vector<FaultSuite::Image> FaultSuite::makeImages(const fs::path& folder, const std::string& prefix, int count)
{
    // A trial starts from nothing: no queue, no images of an earlier run.
    std::error_code ec;
    // The parent of the given folder is removed, not just the folder itself. Callers therefore
    // pass an "images" folder inside the trial's own directory, and must call this before they put
    // anything else there.
    fs::remove_all(folder.parent_path(), ec);
    fs::create_directories(folder, ec);
    // The generator's seed is drawn from random_, so the pictures depend on the suite's seed and
    // on the draws made before this call. Adding a draw elsewhere changes the images that follow.
    drive::ImageGenerator generator(random_());
    std::vector<Image> images;
    for (int i = 0; i < count; ++i) {
        // Each image has a size of its own, so that a stored object tells whose bytes it holds.
        Image image;
        image.bytes = nextImageBytes_;
        // The counter runs on across trials and suites. If it began again for each trial, an
        // object stored by an earlier trial could be counted for a later image of the same size.
        // From a first size n, the next images get n + 97 and n + 194.
        nextImageBytes_ += 97;
        // The last of each ten images is a TIFF: indexes 9, 19 and so on. A trial with fewer than
        // ten images has JPEGs only.
        const bool tiff = i % 10 == 9;
        const auto format = tiff ? drive::ImageGenerator::Format::Tiff : drive::ImageGenerator::Format::Jpeg;
        image.name = prefix + "_" + std::to_string(i) + (tiff ? ".tif" : ".jpg");
        image.path = (folder / image.name).string();
        const std::string bytes = generator.padded(format, generator.encodedPicture(format, 16 * 1024), image.bytes);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a child.
        std::ofstream(image.path, std::ios::binary) << bytes;
        images.push_back(image);
    }
    return images;
}

// Qt's offscreen platform lets the child run without a display. HOME lies inside the trial's
// directory and must name the same folder as the --home argument, so that trials do not share a
// queue.
std::vector<std::pair<std::string, std::string>> FaultSuite::roadEnvironment(const fs::path& dir) const
{
    auto environment = standin_.environment();
    environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    environment.emplace_back("HOME", (dir / "home").string());
    return environment;
}

std::vector<std::string> FaultSuite::roadArguments(const fs::path& dir, const std::string& mode,
                                                   const std::vector<Image>& images) const
{
    // The inner block closes the stream, and so flushes the list, before the command line that
    // names it is returned. The list has one path to a line.
    const fs::path list = dir / "images.txt";
    {
        std::ofstream out(list);
        for (const auto& image : images)
            out << image.path << "\n";
    }
    // The mode is part of the report's name, so an upload and a resume in the same directory keep
    // separate reports. Callers name the log to match, "report-upload.log" beside
    // "report-upload.json", because readReport derives the one name from the other.
    return {(setup_.binDir / "plinthway-road").string(),
            "--mode", mode,
            "--account", kAccountNo,
            "--password", kPassword,
            "--event", std::to_string(kEventId),
            "--collection", std::to_string(kCollectionId),
            "--images", list.string(),
            "--home", (dir / "home").string(),
            "--resources", setup_.resources.string(),
            "--time-limit", std::to_string(setup_.roadTimeLimit.count()),
            "--time-scale", std::to_string(setup_.timeScale),
            "--idle-limit", std::to_string(setup_.idleLimit.count()),
            "--report", (dir / ("report-" + mode + ".json")).string()};
}

FaultSuite::Road FaultSuite::readReport(const drive::ChildProcess& child)
{
    Road road;
    // The report lies beside the log, under the same name.
    const fs::path report = child.log().parent_path() / (child.log().stem().string() + ".json");
    std::ifstream in(report);
    // With exceptions switched off, a missing or half-written report yields a discarded value
    // instead of a throw. It then becomes an error text with the exit code and the end of the log,
    // which callers treat as a failed run.
    const nlohmann::json out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        road.error = "the road wrote no report (exit " + std::to_string(child.exitCode()) + "): "
                     + drive::ChildProcess::tail(child.log(), 600);
        return road;
    }
    // value supplies the default for an absent key, so a report without "ok" counts as a failure.
    road.ok = out.value("ok", false);
    road.error = out.value("error", std::string());
    road.registeredSeconds = out.value("registeredSeconds", 0.0);
    road.resumeOffered = out.value("resumeOffered", false);
    road.queueMessages = out.value("queueMessages", std::vector<std::string>());
    return road;
}

// Asks the service anew on each call, so two calls around a pause show whether anything was
// registered in between. The map has an entry for each image, zero included.
std::map<std::string, int> FaultSuite::registeredOf(const std::vector<Image>& images) const
{
    const ServiceState state = standin_.state();
    std::map<std::string, int> counts;
    for (const auto& image : images)
        counts[image.name] = countOf(state.registrationsByFile, image.name);
    return counts;
}

// Waits for a child that the caller has started, and puts failures straight into the caller's
// problems. At the deadline it kills the child and returns a Road that no report has filled.
FaultSuite::Road FaultSuite::awaitRoad(drive::ChildProcess& child, Clock::time_point deadline,
                                       std::vector<std::string>& problems)
{
    if (!child.waitUntil(deadline)) {
        child.kill(SIGKILL);
        problems.push_back("the upload did not end: " + drive::ChildProcess::tail(child.log(), 600));
        return {};
    }
    Road road = readReport(child);
    if (!road.ok || !road.error.empty())
        problems.push_back("the road: " + road.error);
    return road;
}

FaultSuite::Road FaultSuite::runRoad(const fs::path& dir, const std::string& mode, const std::vector<Image>& images)
{
    std::error_code ec;
    fs::create_directories(dir / "home" / "Documents", ec);
    fs::create_directories(dir / "home" / "Desktop", ec);
    // A report left by an earlier run would otherwise be read as this run's if the child died
    // before writing its own.
    fs::remove(dir / ("report-" + mode + ".json"), ec);
    drive::ChildProcess child;
    const std::string failed = child.start({roadArguments(dir, mode, images), roadEnvironment(dir),
                                            dir / ("report-" + mode + ".log")});
    Road road;
    if (!failed.empty()) {
        road.error = failed;
        return road;
    }
    // The child is given roadTimeLimit as its own limit, and the wait here is 30 seconds longer.
    // With a limit of 120 seconds the kill comes at 150, which leaves the child time to stop by
    // itself and write its report.
    if (!child.waitUntil(Clock::now() + setup_.roadTimeLimit + std::chrono::seconds(30))) {
        child.kill(SIGKILL);
        road.error = "the road did not end: " + drive::ChildProcess::tail(child.log(), 600);
        return road;
    }
    return readReport(child);
}

std::string FaultSuite::faultPlan(std::uint64_t seed, const FaultRun& run) const
{
    // The five shares, 0.3, 0.3, 0.15, 0.1 and 0.15, add up to 1, so faultOdds is the sum of the
    // odds of all kinds. Odds of 0.2 give 0.06 for each kind of cut, 0.03 for a status, 0.02 for a
    // stall and 0.03 for a slow body. A changed share has to be balanced by the others to keep
    // that sum.
    const double p = run.faultOdds;
    const nlohmann::json odds = {
        {"closeBeforeHeaders", p * 0.3},
        {"closeAfterHeaders", p * 0.3},
        {"status", p * 0.15},
        {"statusCode", 500},
        {"stall", p * 0.1},
        {"stallMs", run.stall.count()},
        {"slowBody", p * 0.15},
        {"slowBodyMsPerByte", run.trickle.count()},
    };
    nlohmann::json paths = nlohmann::json::object();
    for (const auto path : {standin::paths::kGetUniqueFileName, standin::paths::kStorage, standin::paths::kNewUpload})
        paths[std::string(path)] = odds;
    return nlohmann::json{{"seed", seed}, {"paths", paths}}.dump();
}

// Judges a trial whose uploads are over, adding to both the figures and the problems. It does not
// count the trial itself or any lost and stale lines; the returned check lets the caller do that.
drive::QueueCheck FaultSuite::judgeTheEnd(const fs::path& dir, const std::vector<Image>& images,
                                          const ServiceState& state, Figures& figures,
                                          std::vector<std::string>& problems)
{
    std::vector<std::string> paths;
    std::vector<std::string> doubled, missing;
    for (const auto& image : images) {
        paths.push_back(image.path);
        // Registrations are found by file name and stored objects by size, so both must be unique
        // to the image.
        const int registered = countOf(state.registrationsByFile, image.name);
        const int stored = countOf(state.objectsBySize, image.bytes);
        if (registered > 1)
            ++figures.registeredTwice;
        // Either count above one makes an image doubled. One that was stored twice but registered
        // once is doubled without adding to registeredTwice, so that figure can be the smaller of
        // the two.
        if (registered > 1 || stored > 1)
            doubled.push_back(image.name + " (registered " + std::to_string(registered) + ", stored "
                              + std::to_string(stored) + ")");
        if (registered == 0)
            missing.push_back(image.name);
    }
    drive::QueueCheck queue = drive::QueueCheck::of(queueFileOf(dir), paths, state.registrationsByFile);
    figures.doubled += static_cast<int>(doubled.size());
    // No double is excused here, so both figures grow alike; uploadsKilled is the suite that tells
    // them apart.
    figures.doubledUnexcused += static_cast<int>(doubled.size());
    figures.leftBehind += static_cast<int>(missing.size());
    if (!doubled.empty())
        problems.push_back(std::to_string(doubled.size()) + " doubled: " + firstOf(doubled));
    if (!missing.empty())
        problems.push_back(std::to_string(missing.size()) + " never registered: " + firstOf(missing));
    // Unreadable lines count too: two entries and one unreadable line are reported as 3 lines.
    if (!queue.entries.empty() || !queue.unreadableLines.empty())
        problems.push_back("the queue holds " + std::to_string(queue.entries.size() + queue.unreadableLines.size())
                           + " lines at the end");
    return queue;
}

// Adds either one pass or one failure line, never both. Label "a3" with the problems x and y gives
// "a3: x; y;". The caller counts the trial.
void FaultSuite::record(Figures& figures, const std::string& label, const std::vector<std::string>& problems)
{
    if (problems.empty()) {
        ++figures.passed;
        return;
    }
    std::string line = label + ":";
    for (const auto& p : problems)
        line += " " + p + ";";
    figures.failures.push_back(line);
}

FaultSuite::Figures FaultSuite::uploadsUnderFaults(const FaultRun& run)
{
    Figures figures;
    figures.name = "(a) faults";
    const auto started = Clock::now();
    for (int t = 0; t < run.trials; ++t) {
        const std::string label = "a" + std::to_string(t + 1);
        const fs::path dir = setup_.workDir / label;
        const std::vector<Image> images = makeImages(dir / "images", label, run.images);
        // Trials get plan seeds of their own as long as there are at most 1000 of them: seed 7
        // gives 7000, 7001, 7002. The failure line names the plan seed, so that a failed trial's
        // plan can be built again.
        const std::uint64_t planSeed = setup_.seed * 1000 + static_cast<std::uint64_t>(t);
        std::vector<std::string> problems;
        if (const std::string error = standin_.setFaults(faultPlan(planSeed, run)); !error.empty())
            problems.push_back(error);
        const Road road = runRoad(dir, "upload", images);
        {
            // The counts are read while the trial's plan is still in force. They are nested by
            // path and then by kind; the sum drops the path, and printTable looks the totals up by
            // kind.
            const ServiceState during = standin_.state();
            for (const auto& [path, met] : during.faultsMet.items())
                for (const auto& [kind, count] : met.items())
                    figures.faultsMet[kind] += count.get<int>();
        }
        standin_.clearFaults();
        // A stalled request still reaches the service when its stall ends.
        std::this_thread::sleep_for(standin_.state().stallsHeldFor + std::chrono::milliseconds(200));
        const ServiceState state = standin_.state();

        figures.images += run.images;
        if (!state.ok)
            problems.push_back(state.error);
        if (!road.ok || !road.error.empty())
            problems.push_back("the road: " + road.error);
        const drive::QueueCheck queue = judgeTheEnd(dir, images, state, figures, problems);
        // These two figures go to the table only; judgeTheEnd has already decided whether the
        // lines left in the queue are a problem.
        figures.linesLost += static_cast<int>(queue.lost.size());
        figures.staleLines += static_cast<int>(queue.stale.size());
        ++figures.trials;
        record(figures, label + " (plan seed " + std::to_string(planSeed) + ")", problems);
    }
    figures.seconds = secondsSince(started);
    return figures;
}

// Kills each upload partway, checks the queue file it left, and then resumes from that file. The
// kill threshold is drawn from 0 to run.images - 2, both included, so run.images must be at least
// 2; ten images give 0 to 8.
FaultSuite::Figures FaultSuite::uploadsKilled(const KillRun& run)
{
    Figures figures;
    figures.name = "(b) kill -9";
    const auto started = Clock::now();
    standin_.clearFaults();
    // Late replies widen the time in which the service has registered an image and the program has
    // not yet heard of it, which is the state this suite wants a kill to meet.
    standin_.setReplyDelay(run.replyDelay);
    for (int t = 0; t < run.trials; ++t) {
        const std::string label = "b" + std::to_string(t + 1);
        const fs::path dir = setup_.workDir / label;
        const std::vector<Image> images = makeImages(dir / "images", label, run.images);
        std::vector<std::string> paths;
        for (const auto& image : images)
            paths.push_back(image.path);
        const auto registeredOfTrial = [&](const ServiceState& state) {
            std::map<std::string, int> counts;
            for (const auto& image : images)
                counts[image.name] = countOf(state.registrationsByFile, image.name);
            return counts;
        };
        std::vector<std::string> problems;

        // The upload, killed once `killAfter` of its images are registered and a little more.
        const int killAfter = std::uniform_int_distribution<int>(0, run.images - 2)(random_);
        const auto jitter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random_));
        std::error_code ec;
        fs::create_directories(dir / "home" / "Documents", ec);
        fs::create_directories(dir / "home" / "Desktop", ec);
        drive::ChildProcess child;
        const std::string failed =
            child.start({roadArguments(dir, "upload", images), roadEnvironment(dir), dir / "report-upload.log"});
        bool killed = false;
        if (!failed.empty()) {
            problems.push_back(failed);
        } else {
            // One deadline covers both waits below. The first lasts until the queue file has
            // entries, since a kill before that would leave nothing to resume.
            const auto deadline = Clock::now() + setup_.roadTimeLimit;
            // The images are the queue's once its file lists them.
            while (child.running() && Clock::now() < deadline && drive::QueueCheck::of(queueFileOf(dir), paths, {}).entries.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            while (child.running() && Clock::now() < deadline) {
                int registered = 0;
                // Images are counted, not registrations, so that one registered twice does not
                // bring the kill forward.
                for (const auto& [name, count] : registeredOfTrial(standin_.state()))
                    registered += count > 0 ? 1 : 0;
                if (registered >= killAfter)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(jitter);
            // This has to be read before the kill. If the child had already ended, the trial
            // interrupted nothing and is reported as a problem.
            killed = child.running();
            child.kill(SIGKILL);
            if (!killed)
                problems.push_back("the upload ended before the kill: " + readReport(child).error);
        }
        // A registration sent just before the kill may still be under way at the service.
        std::this_thread::sleep_for(run.replyDelay * 2 + std::chrono::milliseconds(100));
        const auto afterKill = registeredOfTrial(standin_.state());
        const drive::QueueCheck queue = drive::QueueCheck::of(queueFileOf(dir), paths, afterKill);
        figures.linesLost += static_cast<int>(queue.lost.size());
        // A channel may have one registration whose reply it never heard, and the line of that
        // image is still in the queue. Up to kChannels stale lines are therefore expected, and
        // only those beyond are counted. The comparison comes first because the sizes are unsigned
        // and the subtraction would wrap around.
        figures.staleLines += static_cast<int>(queue.stale.size() > kChannels ? queue.stale.size() - kChannels : 0);
        if (!queue.exact(kChannels)) {
            ++figures.queueNotExact;
            problems.push_back("after the kill: " + queue.problems(kChannels));
        }

        // The next start resumes what the queue holds.
        const Road resumed = runRoad(dir, "resume", images);
        if (!resumed.ok || !resumed.error.empty())
            problems.push_back("the resume: " + resumed.error);
        std::this_thread::sleep_for(run.replyDelay * 2 + std::chrono::milliseconds(50));
        const auto atEnd = registeredOfTrial(standin_.state());
        // The images whose lines were stale after the kill: registered at the service, yet still
        // queued, so the resume may send them again. The queue holds paths and the registrations
        // go by file name, hence the conversion.
        const std::set<std::string> unheard = [&] {
            std::set<std::string> names;
            for (const auto& path : queue.stale)
                names.insert(fs::path(path).filename().string());
            return names;
        }();
        std::vector<std::string> doubled, doubledBeyond, missing;
        for (const auto& image : images) {
            const int count = countOf(atEnd, image.name);
            // An image in unheard may reach a count of 2 and is then merely doubled. A count of 3,
            // or of 2 without a stale line after the kill, also goes to doubledBeyond, which fails
            // the trial.
            if (count > 1) {
                ++figures.registeredTwice;
                doubled.push_back(image.name + " x" + std::to_string(count));
                // Only a registration the program never heard of may be sent again, once.
                if (count > 2 || !unheard.count(image.name))
                    doubledBeyond.push_back(image.name + " x" + std::to_string(count));
            }
            if (count == 0)
                missing.push_back(image.name);
        }
        const drive::QueueCheck end = drive::QueueCheck::of(queueFileOf(dir), paths, atEnd);
        figures.trials += 1;
        figures.images += run.images;
        figures.doubled += static_cast<int>(doubled.size());
        figures.doubledUnexcused += static_cast<int>(doubledBeyond.size());
        figures.leftBehind += static_cast<int>(missing.size());
        if (!doubledBeyond.empty())
            problems.push_back(std::to_string(doubledBeyond.size()) + " doubled beyond the unheard registrations: "
                               + firstOf(doubledBeyond));
        if (!missing.empty())
            problems.push_back(std::to_string(missing.size()) + " never registered: " + firstOf(missing));
        if (!end.entries.empty() || !end.unreadableLines.empty())
            problems.push_back("the queue holds " + std::to_string(end.entries.size() + end.unreadableLines.size())
                               + " lines after the resume");
        // The failure line carries the drawn kill point, as in "b2 (killed after 3 registrations +
        // 40 ms):", because it differs from trial to trial.
        if (problems.empty()) {
            ++figures.passed;
        } else {
            std::string line = label + " (killed after " + std::to_string(killAfter) + " registrations + "
                               + std::to_string(jitter.count()) + " ms):";
            for (const auto& p : problems)
                line += " " + p + ";";
            figures.failures.push_back(line);
        }
    }
    // The delay belongs to the service, not to the trial, and would otherwise slow whichever suite
    // runs next.
    standin_.setReplyDelay(std::chrono::milliseconds(0));
    figures.seconds = secondsSince(started);
    return figures;
}

namespace {

// Counts the images with at least one registration, not the registrations: counts of 2, 0 and 1
// give 2.
int registeredImages(const std::map<std::string, int>& counts)
{
    int registered = 0;
    for (const auto& [name, count] : counts)
        registered += count > 0 ? 1 : 0;
    return registered;
}

// Waits until `done` holds, the child ends or the deadline passes.
void waitWhileRunning(drive::ChildProcess& child, Clock::time_point deadline, const std::function<bool()>& done)
{
    // The condition is tested last, so that a caller's query to the service is skipped once the
    // child has ended or time is up. The caller is not told which of the three ended the wait.
    while (child.running() && Clock::now() < deadline && !done())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// Makes the disk under the child's queue file fail, watches that no image is registered without
// the queue keeping up, then mends the disk and lets the upload and a resume finish.
FaultSuite::Figures FaultSuite::uploadsOnFailingDisk(const DiskRun& run)
{
    Figures figures;
    figures.name = "(c) disk full or read-only";
    const auto started = Clock::now();
    enum class Kind { FullMidway, ReadOnlyMidway, FullFromTheStart };
    struct Plan final {
        Kind kind;
        const char* what;
        const char* reason;  // as the program's message names it
    };
    // The reason is searched for word for word in the child's first queue message, so it must stay
    // in step with the program's wording.
    const Plan plans[] = {
        {Kind::FullMidway, "full in the middle", "the disk is full"},
        {Kind::ReadOnlyMidway, "read-only in the middle", "the disk is read-only"},
        {Kind::FullFromTheStart, "full from the start", "the disk is full"},
    };
    // Replies come a little late, so that the disk fails with requests under way.
    standin_.setReplyDelay(run.replyDelay);
    for (int t = 0; t < run.trials; ++t) {
        // Trials take the plans in turn: c1 and c4 fill the disk midway, c2 makes it read-only, c3
        // starts with it full. Fewer than three trials leave a plan untried.
        const Plan& plan = plans[static_cast<std::size_t>(t) % std::size(plans)];
        const std::string label = "c" + std::to_string(t + 1);
        const fs::path dir = setup_.workDir / label;
        const std::vector<Image> images = makeImages(dir / "images", label, run.images);
        std::vector<std::string> paths;
        for (const auto& image : images)
            paths.push_back(image.path);
        std::vector<std::string> problems;
        // Counted before the disk is set up, so that a trial abandoned because its disk is not
        // ready still shows in the table as one that did not pass.
        figures.trials += 1;
        figures.images += run.images;

        std::error_code ec;
        fs::create_directories(dir / "home" / "Desktop", ec);
        // The working folder is a file system of its own, as small as the issue's.
        drive::SmallDisk disk(dir / "home" / "Documents" / "VNMPlinthwayUploads", run.diskBytes);
        if (!disk.ready()) {
            figures.failures.push_back(label + " (" + plan.what + "): " + disk.error());
            continue;
        }
        // Both return an error text that is empty on success. They must pick the same kind of
        // fault, since making room does not make a read-only disk writable.
        const auto spoil = [&] { return plan.kind == Kind::ReadOnlyMidway ? disk.setReadOnly(true) : disk.fill(); };
        const auto mend = [&] { return plan.kind == Kind::ReadOnlyMidway ? disk.setReadOnly(false) : disk.makeRoom(); };
        if (plan.kind == Kind::FullFromTheStart)
            if (const std::string error = spoil(); !error.empty())
                problems.push_back(error);
        // Taken before the child starts, because only a rise above this number shows that this
        // trial's upload has asked for names.
        const std::size_t namesBefore = standin_.state().issuedNames;

        drive::ChildProcess child;
        auto arguments = roadArguments(dir, "upload", images);
        arguments.insert(arguments.end(), {"--disk-faults", "1"});
        fs::remove(dir / "report-upload.json", ec);
        const std::string failed = child.start({arguments, roadEnvironment(dir), dir / "report-upload.log"});
        Road road;
        if (!failed.empty()) {
            problems.push_back(failed);
        } else {
            const auto deadline = Clock::now() + setup_.roadTimeLimit;
            // The midway kinds wait until a quarter of the images are registered, rounded down:
            // ten images give 2, and fewer than four give 0, which ends the wait at once.
            if (plan.kind != Kind::FullFromTheStart) {
                waitWhileRunning(child, deadline,
                                 [&] { return registeredImages(registeredOf(images)) >= run.images / 4; });
                if (const std::string error = spoil(); !error.empty())
                    problems.push_back(error);
            } else {
                // The job has started once its channels ask for their names.
                waitWhileRunning(child, deadline, [&] { return standin_.state().issuedNames > namesBefore; });
            }
            // What was under way when the disk failed ends; then nothing more
            // may be registered until it is mended.
            std::this_thread::sleep_for(run.held / 2);
            // The first half of the hold lets requests already under way finish. Anything
            // registered between this count and the next one was sent on while the queue could not
            // be written.
            const auto midway = registeredOf(images);
            std::this_thread::sleep_for(run.held / 2);
            auto late = registeredOf(images);
            // A full disk holds only the writes that need room (a new job's
            // lines, the rewrite that drops removed lines): a removal in
            // place needs none, so that upload goes on to its end, and its
            // queue must be exact then. A read-only disk refuses every write.
            if (plan.kind == Kind::FullMidway) {
                if (!child.waitUntil(deadline))
                    problems.push_back("the upload did not go on to its end on the full disk");
                late = registeredOf(images);
            } else {
                if (!child.running())
                    problems.push_back("the upload ended while its queue could not be written");
                if (registeredImages(late) != registeredImages(midway))
                    problems.push_back(std::to_string(registeredImages(late) - registeredImages(midway))
                                       + " images registered while the queue could not be written");
            }
            if (plan.kind == Kind::FullFromTheStart) {
                // With no room from the start, no image's line could be written, so not one may be
                // stored or registered yet. Objects are looked up by size, which finds an upload
                // that was stored but not registered.
                const ServiceState state = standin_.state();
                int stored = 0;
                for (const auto& image : images)
                    stored += countOf(state.objectsBySize, image.bytes);
                if (stored > 0 || registeredImages(late) > 0)
                    problems.push_back(std::to_string(stored) + " images stored and "
                                       + std::to_string(registeredImages(late))
                                       + " registered without their lines in the queue");
            } else {
                // The queue is compared with the latest counts, which for a disk filled midway
                // were taken after the child had ended. The allowance of kChannels stale lines is
                // the same as after a kill.
                const drive::QueueCheck queue = drive::QueueCheck::of(queueFileOf(dir), paths, late);
                figures.linesLost += static_cast<int>(queue.lost.size());
                figures.staleLines +=
                    static_cast<int>(queue.stale.size() > kChannels ? queue.stale.size() - kChannels : 0);
                if (!queue.exact(kChannels))
                    problems.push_back("while the disk failed: " + queue.problems(kChannels));
            }
            // Needed even when the child has already ended, because the resume below writes to the
            // same disk.
            if (const std::string error = mend(); !error.empty())
                problems.push_back(error);
            road = awaitRoad(child, deadline + std::chrono::seconds(30), problems);
            figures.waitMessages += static_cast<int>(road.queueMessages.size());
            // An upload that went on to its end on the full disk may have had nothing to wait for,
            // so only the other two kinds must have a message. Where there are messages, the first
            // has to name the reason.
            if (road.queueMessages.empty()) {
                if (plan.kind != Kind::FullMidway)
                    problems.push_back("no message said that the upload waits");
            } else if (road.queueMessages.front().find(plan.reason) == std::string::npos) {
                problems.push_back("the message does not say " + std::string(plan.reason) + ": "
                                   + road.queueMessages.front());
            }
        }

        // The next start resumes whatever the queue still holds.
        const Road resumed = runRoad(dir, "resume", images);
        if (!resumed.ok || !resumed.error.empty())
            problems.push_back("the resume: " + resumed.error);
        std::this_thread::sleep_for(run.replyDelay * 2 + std::chrono::milliseconds(50));
        const ServiceState atEnd = standin_.state();
        judgeTheEnd(dir, images, atEnd, figures, problems);
        record(figures, label + " (" + plan.what + ")", problems);
    }
    standin_.setReplyDelay(std::chrono::milliseconds(0));
    figures.seconds = secondsSince(started);
    return figures;
}

// Takes the service down in the middle of an upload and measures how much longer the upload takes
// than the outage itself and an undisturbed upload explain.
FaultSuite::Figures FaultSuite::uploadsThroughOutage(const OutageRun& run)
{
    Figures figures;
    figures.name = "(d) outage";
    figures.timeScale = setup_.timeScale;
    const auto started = Clock::now();
    standin_.setReplyDelay(run.replyDelay);
    for (int t = 0; t < run.trials; ++t) {
        const std::string label = "d" + std::to_string(t + 1);
        const fs::path dir = setup_.workDir / label;
        std::vector<std::string> problems;
        figures.trials += 1;
        figures.images += run.images;

        // The same upload without an outage, for the time it takes.
        const fs::path baseDir = setup_.workDir / (label + "-base");
        // The baseline uploads the same number of images under the same reply delay, in a
        // directory of its own so that neither queue nor report mixes with the trial's.
        const std::vector<Image> baseImages = makeImages(baseDir / "images", label + "base", run.images);
        const Road base = runRoad(baseDir, "upload", baseImages);
        if (!base.ok || !base.error.empty())
            problems.push_back("the upload without an outage: " + base.error);

        const std::vector<Image> images = makeImages(dir / "images", label, run.images);
        std::error_code ec;
        fs::create_directories(dir / "home" / "Documents", ec);
        fs::create_directories(dir / "home" / "Desktop", ec);
        fs::remove(dir / "report-upload.json", ec);
        drive::ChildProcess child;
        const std::string failed =
            child.start({roadArguments(dir, "upload", images), roadEnvironment(dir), dir / "report-upload.log"});
        Road road;
        double outage = 0;
        if (!failed.empty()) {
            problems.push_back(failed);
        } else {
            const auto deadline = Clock::now() + setup_.roadTimeLimit;
            waitWhileRunning(child, deadline, [&] { return registeredImages(registeredOf(images)) >= run.images / 4; });
            const auto down = Clock::now();
            if (const std::string error = standin_.setServiceUp(false); !error.empty())
                problems.push_back(error);
            std::this_thread::sleep_for(run.outage);
            // If all images are registered by now, the outage interrupted nothing and the timing
            // below would prove nothing.
            if (registeredImages(registeredOf(images)) == run.images)
                problems.push_back("the upload ended before the service went down");
            if (const std::string error = standin_.setServiceUp(true); !error.empty())
                problems.push_back(error);
            // The measured time is used instead of run.outage, because it also includes the calls
            // that take the service down and bring it back.
            outage = secondsSince(down);
            road = awaitRoad(child, deadline + std::chrono::seconds(30), problems);
        }
        figures.outageSeconds = std::max(figures.outageSeconds, outage);
        // Both runs must have succeeded, since the time of a failed run would make the difference
        // meaningless.
        if (road.ok && base.ok) {
            // If the images were registered after 25 s, with an outage of 10 s and a baseline of
            // 12 s, 3 s are extra. Dividing by timeScale gives the program's own time: at a scale
            // of 0.1 those 3 s are 30 s. The target is a limit that must not be reached, so an
            // equal value fails too.
            const double extra = road.registeredSeconds - outage - base.registeredSeconds;
            figures.worstExtraSeconds = std::max(figures.worstExtraSeconds, extra);
            if (extra / setup_.timeScale >= run.extraTarget) {
                std::ostringstream text;
                text << std::fixed << std::setprecision(2) << "the upload took " << extra << " s ("
                     << extra / setup_.timeScale
                     << " s of the program's time) beyond the outage and the upload without it";
                problems.push_back(text.str());
            }
        }

        const ServiceState atEnd = standin_.state();
        judgeTheEnd(dir, images, atEnd, figures, problems);
        record(figures, label, problems);
    }
    standin_.setReplyDelay(std::chrono::milliseconds(0));
    figures.seconds = secondsSince(started);
    return figures;
}

void FaultSuite::printTable(std::ostream& out, const std::vector<Figures>& rows)
{
    // Defined first but called after the table. A row gets a note only for the figures it has, and
    // faultsMet is tested last because its absence skips to the next row.
    const auto footnotes = [&] {
        for (const auto& r : rows) {
            if (r.waitMessages > 0)
                out << "\n"
                    << r.name << ": " << r.waitMessages << " messages said that the upload waits for its queue file\n";
            if (r.outageSeconds > 0)
                out << "\n" << r.name << ": connections refused for " << std::fixed << std::setprecision(2)
                    << r.outageSeconds << " s; the upload's most beyond that and the same upload without it: "
                    << r.worstExtraSeconds << " s, " << std::setprecision(1) << r.worstExtraSeconds / r.timeScale
                    << " s of the program's time\n";
            if (r.faultsMet.empty())
                continue;
            // A kind the service never reported is printed as 0.
            const auto met = [&](const char* kind) { return std::to_string(countOf(r.faultsMet, kind)); };
            out << "\n" << r.name << ": " << met("requests") << " requests on the three paths met "
                << met("closeBeforeHeaders") << " cuts before the reply, " << met("closeAfterHeaders")
                << " cuts after the headers, " << met("status") << " status 500, " << met("stall") << " stalls, "
                << met("slowBody") << " trickled bodies; " << r.registeredTwice << " of the " << r.doubled
                << " doubled images were registered more than once\n";
        }
    };
    const std::vector<std::string> heads = {"suite", "trials", "passed", "images", "images doubled", "lines lost",
                                            "stale lines", "left behind", "time s"};
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows) {
        std::ostringstream seconds;
        // Without decimals the time is rounded, not cut off: 12.6 seconds appear as 13.
        seconds << std::fixed << std::setprecision(0) << r.seconds;
        cells.push_back({r.name, std::to_string(r.trials), std::to_string(r.passed), std::to_string(r.images),
                         std::to_string(r.doubled), std::to_string(r.linesLost), std::to_string(r.staleLines),
                         std::to_string(r.leftBehind), seconds.str()});
    }
    // The cells are gathered before anything is printed, because a column is as wide as its
    // longest cell or its head. A row must not have more cells than there are heads, or the index
    // would run past widths.
    std::vector<std::size_t> widths;
    for (const auto& h : heads)
        widths.push_back(h.size());
    for (const auto& row : cells)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    const auto line = [&](const std::vector<std::string>& row) {
        out << "|";
        // setw holds for the next output only, whereas left and right stay set on the stream. That
        // is why the alignment is chosen again for each cell and put back to left at the end of
        // the row.
        for (std::size_t i = 0; i < row.size(); ++i)
            out << " " << (i == 0 ? std::left : std::right) << std::setw(static_cast<int>(widths[i])) << row[i] << " |";
        out << std::left << "\n";
    };
    line(heads);
    out << "|";
    // The 2 stands for the spaces that line puts on either side of a cell, so that the rule meets
    // the column borders.
    for (const auto w : widths)
        out << std::string(w + 2, '-') << "|";
    out << "\n";
    for (const auto& row : cells)
        line(row);
    footnotes();
}

} // namespace faults
