#include "harness/ProgramRoad.h"

#include "harness/BenchAccount.h"
#include "harness/LoopMonitor.h"
#include "framework/Application.h"
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/ControlHost.h"
#include "framework/CredentialStore.h"
#include "framework/DialogAnswer.h"
#include "framework/DialogResponder.h"
#include "framework/Label.h"
#include "framework/Launcher.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/Runtime.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/TextField.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"
#include "common/QueueFiles.h"
#include "app/ProgramMain.h"
#include "app/WindowLogin.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

namespace drive {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread, user and system.
double threadCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the whole process (every thread, those ended included), user and system.
std::pair<double, double> processCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// What the process has written to files on the disk so far, as the page cache
// counts it: a write into a clean folio counts the whole folio (4 KiB, more
// where the file was written in large pieces), one into a folio still waiting
// for the disk nothing more. -1 when the kernel keeps no such count.
std::int64_t writtenBytesSoFar()
{
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("write_bytes:", 0) == 0)
            return std::atoll(line.c_str() + std::strlen("write_bytes:"));
    return -1;
}

double monotonicSeconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int rowTagged(const framework::PopupMenu& menu, int tag)
{
    for (int row = 0; row < menu.ListCount(); ++row)
        if (!menu.RowTag(row).isEmpty() && menu.RowTag(row).toInt() == tag)
            return row;
    return -1;
}

// The status texts of every job row on screen, wherever the rows are embedded.
void collectStatusTexts(const framework::ControlHost& host, std::vector<std::string>& texts)
{
    for (const auto& control : host.controls()) {
        if (const auto label = std::dynamic_pointer_cast<framework::Label>(control); label && label->Name() == "LabelStatus")
            texts.push_back(label->Text());
        if (const auto* inner = dynamic_cast<const framework::ControlHost*>(control.get()))
            collectStatusTexts(*inner, texts);
    }
}

std::vector<std::string> statusTexts()
{
    std::vector<std::string> texts;
    if (const auto window = activeFTPUploadWindow)
        collectStatusTexts(*window, texts);
    return texts;
}

void collectStatusLabels(const framework::ControlHost& host, std::vector<std::weak_ptr<framework::Label>>& labels)
{
    for (const auto& control : host.controls()) {
        if (const auto label = std::dynamic_pointer_cast<framework::Label>(control); label && label->Name() == "LabelStatus")
            labels.push_back(label);
        if (const auto* inner = dynamic_cast<const framework::ControlHost*>(control.get()))
            collectStatusLabels(*inner, labels);
    }
}

// The rows' status labels, found once the expected rows are there, so that
// a look at them at every turn of the loop costs the process next to nothing: the
// benchmark counts the road's processor time as the program's.
class StatusRows final {
public:
    explicit StatusRows(std::size_t rows) : rows_(rows) {}

    // Whether the texts changed since the last call; they are in texts().
    bool refresh()
    {
        if (!labelsUsable()) {
            labels_.clear();
            if (const auto window = activeFTPUploadWindow)
                collectStatusLabels(*window, labels_);
            if (labels_.size() < rows_)
                labels_.clear();
        }
        bool changed = texts_.size() != labels_.size();
        texts_.resize(labels_.size());
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            const auto label = labels_[i].lock();
            std::string text = label ? label->Text() : std::string();
            if (text != texts_[i]) {
                texts_[i] = std::move(text);
                changed = true;
            }
        }
        return changed;
    }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    bool labelsUsable() const
    {
        return !labels_.empty() && std::all_of(labels_.begin(), labels_.end(), [](const auto& weak) {
            const auto label = weak.lock();
            return label && !label->isGone();
        });
    }

    std::size_t rows_;
    std::vector<std::weak_ptr<framework::Label>> labels_;
    std::vector<std::string> texts_;
};

// "Uploaded 7 image(s) of 7": the row's last image is registered.
bool showsAllRegistered(const std::string& text)
{
    int done = -1, of = -2;
    return std::sscanf(text.c_str(), "Uploaded %d image(s) of %d", &done, &of) == 2 && done == of;
}

std::string shownRows()
{
    std::string shown;
    for (const auto& text : statusTexts())
        shown += (shown.empty() ? "" : ", ") + ("\"" + text + "\"");
    return shown.empty() ? " (no job row" : " (job rows: " + shown;
}

} // namespace

ProgramRoad::ProgramRoad(Plan plan) : plan_(std::move(plan)) {}

std::int64_t ProgramRoad::statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream value(line.substr(prefix.size()));
            std::int64_t kib = 0;
            value >> kib;
            return kib;
        }
    }
    return 0;
}

bool ProgramRoad::waitFor(const std::function<bool()>& done, Outcome& outcome, const std::string& what)
{
    while (!done()) {
        if (!unexpectedDialog_.empty()) {
            outcome.error = what + ": the program showed a dialog: " + unexpectedDialog_;
            return false;
        }
        if (Clock::now() > deadline_) {
            outcome.error = what + ": not within the time limit";
            return false;
        }
        // A look at the rows now and then is enough to see that none moves.
        if (plan_.idleLimit.count() > 0 && Clock::now() - lastIdleCheck_ >= std::chrono::milliseconds(100)) {
            lastIdleCheck_ = Clock::now();
            auto texts = statusTexts();
            if (texts != lastRowTexts_) {
                lastRowTexts_ = std::move(texts);
                lastRowChange_ = Clock::now();
            } else if (Clock::now() - lastRowChange_ > plan_.idleLimit) {
                outcome.error = what + ": no job row changed for " + std::to_string(plan_.idleLimit.count()) + " s";
                return false;
            }
        }
        // The loop monitor's keep-awake timer wakes this up at least four times a second.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool ProgramRoad::login(Outcome& outcome)
{
    const auto started = Clock::now();
    auto window = activeLoginWindow;
    if (!window) {
        outcome.error = "the program opened no login window";
        return false;
    }
    window->TextFieldAcctNo->setText(plan_.accountNo);
    window->TextFieldPassword->setText(plan_.password);
    window->CheckBoxRemember->setValue(false);
    window->BevelButtonLogin->Push();
    // The catalogue and the upload policy arrive after the hand-over.
    const bool ok = waitFor(
        [this] {
            const auto main = activeUploadWindow;
            return main && main->loggedIn && !main->policy.empty() && !main->signature.empty()
                   && rowTagged(*main->PopupMenuEvents, plan_.eventId) >= 0;
        },
        outcome, "login");
    outcome.loginSeconds = secondsSince(started);
    if (!ok) {
        const auto main = activeUploadWindow;
        outcome.error += main ? " (main window: logged in " + std::to_string(main->loggedIn) + ", policy "
                                    + std::to_string(main->policy.size()) + " bytes, "
                                    + std::to_string(main->PopupMenuEvents->ListCount()) + " event rows)"
                              : " (no main window)";
    }
    return ok;
}

bool ProgramRoad::chooseEventAndCollection(Outcome& outcome)
{
    auto main = activeUploadWindow;
    main->PopupMenuEvents->setListIndex(rowTagged(*main->PopupMenuEvents, plan_.eventId));
    if (!waitFor([&] { return rowTagged(*main->PopupMenuCollection, plan_.collectionId) >= 0; }, outcome,
                 "the event's collections"))
        return false;
    main->PopupMenuCollection->setListIndex(rowTagged(*main->PopupMenuCollection, plan_.collectionId));
    return true;
}

bool ProgramRoad::addImages(Outcome& outcome)
{
    auto main = activeUploadWindow;
    framework::DialogResponder::instance().queue(framework::DialogAnswer::files(plan_.images));
    main->BevelButtonImportFiles->Push();
    const int expected = static_cast<int>(plan_.images.size());
    return waitFor([&] { return main->ListBoxPath->ListCount() == expected; }, outcome, "the image list");
}

void ProgramRoad::markUploadStart()
{
    begun_ = true;
    begunAt_ = Clock::now();
    begunAtNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
    cpuAtBegin_ = threadCpuSeconds();
    std::tie(processUserCpuAtBegin_, processSystemCpuAtBegin_) = processCpuSeconds();
    writtenBytesAtBegin_ = writtenBytesSoFar();
    monitor_->startMeasuring();
}

bool ProgramRoad::watchJobs(Outcome& outcome, std::size_t jobs, const std::string& what)
{
    LoopMonitor& monitor = *monitor_;
    bool allRegistered = false;
    bool completed = false;
    StatusRows statusRows(jobs);
    const auto lookAtRows = [&] {
        if (!begun_ || completed || !statusRows.refresh())
            return;
        const std::vector<std::string>& rows = statusRows.texts();
        if (rows.size() < jobs)
            return;
        const auto count = [&rows](bool (*shows)(const std::string&)) {
            return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), shows));
        };
        const auto isCompleted = [](const std::string& text) { return text == "Upload Completed"; };
        const std::size_t done = count(isCompleted);
        if (!allRegistered && done + count(showsAllRegistered) == rows.size()) {
            allRegistered = true;
            outcome.registeredSeconds = secondsSince(begunAt_);
            outcome.interfaceCpuSeconds = threadCpuSeconds() - cpuAtBegin_;
            const auto [user, system] = processCpuSeconds();
            outcome.processCpuSeconds = user - processUserCpuAtBegin_ + system - processSystemCpuAtBegin_;
            outcome.processSystemCpuSeconds = system - processSystemCpuAtBegin_;
            // For profiles recorded with the monotonic clock (perf record -k CLOCK_MONOTONIC).
            std::fprintf(stderr, "upload: begun at %.6f, registered at %.6f (monotonic seconds)\n",
                         monotonicSeconds(begunAt_), monotonicSeconds(Clock::now()));
        }
        if (allRegistered && !completed && done == rows.size()) {
            completed = true;
            outcome.completedSeconds = secondsSince(begunAt_);
            const std::int64_t written = writtenBytesSoFar();
            if (written >= 0 && writtenBytesAtBegin_ >= 0)
                outcome.writtenBytes = written - writtenBytesAtBegin_;
            monitor.stopMeasuring();
        }
    };
    // The rows are looked at at every turn of the event loop, nested ones
    // included (about to wait, or a pass of events asked for), so that the
    // moment a row shows its last registration is seen then.
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection beforeWait =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, lookAtRows);
    const QMetaObject::Connection onPass = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, lookAtRows);
    lastRowChange_ = Clock::now();
    const bool ok = waitFor([&] { return completed; }, outcome, what);
    QObject::disconnect(beforeWait);
    QObject::disconnect(onPass);
    outcome.begunAtNs = begunAtNs_;
    outcome.longestStallMs = monitor.longestGapMs();
    outcome.longestStallAtMs = monitor.longestGapAtMs();
    outcome.longestStallCpuMs = monitor.longestGapCpuMs();
    outcome.longestStallPreemptions = monitor.longestGapPreemptions();
    if (!ok) {
        outcome.error += shownRows() + ")";
    }
    return ok;
}

bool ProgramRoad::upload(Outcome& outcome)
{
    auto main = activeUploadWindow;
    outcome.rssBeforeUploadKiB = statusKiB("VmHWM");
    // Pressed from the event loop, as a click is, so that the press itself counts as a hold-up.
    QTimer::singleShot(0, [&] {
        markUploadStart();
        main->BevelButtonUpload->Push();
    });
    const bool ok = watchJobs(outcome, 1, "the upload");
    if (!ok)
        outcome.error += "; " + std::to_string(main->imagesToImport.size()) + " images to import, "
                         + std::to_string(main->totalSizeToUpload) + " MB";
    return ok;
}

std::size_t ProgramRoad::queuedCategories() const
{
    return std::min(std::size(bench::kQueuedCategories), static_cast<std::size_t>(plan_.resumeJobs));
}

// The queue an earlier session left: each image's line, in turn for each
// image category, in the program's own line form.
void ProgramRoad::writeQueue() const
{
    const std::filesystem::path folder = plan_.home / "Documents" / QueueFiles::folderName;
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), QueueFiles::folderMode);
    const std::filesystem::path queue = folder / QueueFiles::queueName;
    {
        std::ofstream out(queue, std::ios::binary | std::ios::trunc);
        const std::size_t categories = queuedCategories();
        for (std::size_t i = 0; i < plan_.images.size(); ++i) {
            const bench::QueuedCategory& category = bench::kQueuedCategories[i % categories];
            out << UploadQueueFile::line(category.eventId, UploadQueueFile::Group::Category, category.categoryId,
                                         plan_.images[i])
                << "\n";
        }
    }
    ::chmod(queue.c_str(), QueueFiles::fileMode);
}

bool ProgramRoad::resumeQueued(Outcome& outcome)
{
    if (!waitFor([this] { return begun_; }, outcome, "the question to resume"))
        return false;
    return watchJobs(outcome, queuedCategories(), "the resume");
}

bool ProgramRoad::resume(Outcome& outcome)
{
    // The answer was queued before the login, whose end starts the check.
    if (!outcome.resumeOffered)
        return true;
    auto& responder = framework::DialogResponder::instance();
    lastRowChange_ = Clock::now();
    const bool ok = waitFor(
        [&] {
            if (responder.queuedAnswers() > 0)
                return false;
            const auto texts = statusTexts();
            return !texts.empty()
                   && std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t == "Upload Completed"; });
        },
        outcome, "the resume");
    if (!ok) {
        outcome.error += responder.queuedAnswers() > 0 ? " (the program did not ask to resume" : shownRows();
        outcome.error += ")";
    }
    return ok;
}

void ProgramRoad::finish()
{
    for (const auto& window : framework::Window::openWindows())
        window->closeFor(true);
    releaseGlobals();
    framework::Application::unregisterApplication();
    framework::DialogResponder::instance().clear();
    framework::DialogResponder::instance().setAnswerObserver({});
    framework::DialogResponder::instance().deactivate();
}

ProgramRoad::Outcome ProgramRoad::run()
{
    Outcome outcome;
    deadline_ = Clock::now() + plan_.timeLimit;
    lastRowChange_ = Clock::now();

    auto& seams = framework::Seams::instance();
    seams.documentsFolder = (plan_.home / "Documents").string();
    seams.desktopFolder = (plan_.home / "Desktop").string();
    seams.resourcesFolder = plan_.resources.string();
    seams.timeScale = plan_.timeScale;
    framework::Settings::reload();
    // No desktop session here: the password stays in memory and no page opens.
    framework::CredentialStore::useInMemoryStore(true);
    framework::Launcher::recordOnly(true);
    auto& responder = framework::DialogResponder::instance();
    responder.setUnexpectedHandler([this](const framework::DialogRecord& dialog, const std::string& reason) {
        // Answered as a user would, with its one button.
        if (plan_.diskFaults && dialog.kind == framework::DialogKind::Message
            && dialog.message.rfind("The upload waits: ", 0) == 0) {
            queueMessages_.push_back(dialog.message);
            return;
        }
        if (unexpectedDialog_.empty())
            unexpectedDialog_ = dialog.description() + " (" + reason + ")";
    });
    if (plan_.resumeJobs > 0) {
        writeQueue();
        responder.queue(framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
        responder.setAnswerObserver([this, &outcome](const framework::DialogRecord& dialog, const framework::DialogAnswer&) {
            if (begun_ || !monitor_ || dialog.kind != framework::DialogKind::MessageDialog
                || dialog.message.rfind("It seems there are some incomplete jobs", 0) != 0)
                return;
            // A real question runs the event loop while the photographer reads
            // it, and the login's upload policy arrives meanwhile; a resume
            // begun without one has every first post refused.
            const bool read = waitFor(
                [] {
                    const auto main = activeUploadWindow;
                    return main && !main->policy.empty() && !main->signature.empty();
                },
                outcome, "the upload policy while the question is up");
            if (!read)
                return;
            outcome.rssBeforeUploadKiB = statusKiB("VmHWM");
            outcome.answeredYesAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count();
            markUploadStart();
        });
    }
    responder.activate();

    // The program's own start, as its main runs it, then the road's hands.
    registerClasses();
    initializeApplication();
    framework::Runtime::initializeFramework(defaultWindowCallback);

    // Its keep-awake timer also keeps the waits below from sleeping past their deadline.
    LoopMonitor monitor;
    monitor_ = &monitor;
    if (plan_.resumeJobs > 0) {
        outcome.ok = login(outcome) && resumeQueued(outcome);
    } else if (plan_.mode == Mode::Resume) {
        // The program offers the resume only when its queue holds lines.
        outcome.resumeOffered = !UploadQueueFile::lines().empty();
        if (outcome.resumeOffered)
            responder.queue(framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
        outcome.ok = login(outcome) && resume(outcome);
    } else {
        outcome.ok = login(outcome) && chooseEventAndCollection(outcome) && addImages(outcome) && upload(outcome);
    }
    outcome.peakRssKiB = statusKiB("VmHWM");
    outcome.queueMessages = queueMessages_;
    monitor_ = nullptr;
    finish();
    return outcome;
}

} // namespace drive
