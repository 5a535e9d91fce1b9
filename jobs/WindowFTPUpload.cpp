// The uploads window: its form, the rows' layout and scrolling, its opening
// and closing, and the connectivity check that restarts the jobs after an
// outage.

#include "jobs/WindowFTPUpload.h"

#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MenuItem.h"
#include "framework/MessageDialog.h"
#include "framework/ScrollBar.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/ServicePaths.h"

#include <algorithm>

using framework::bindWeak;
using framework::Color;

namespace {

constexpr int kRowHeight = CCFTPUpload::kRowHeight;
constexpr int kMaxWindowHeight = 321;
// A probe that makes no progress for a second counts as timed out.
constexpr int kProbeSilenceMs = 1000;
// While no connection can be made at all, the probe goes again this soon, so
// that the upload goes on within about a second of the service's return.
constexpr int kRefusedProbeMs = 1000;
// The longest a closing window waits for the answers under way: a request's
// own time-out, after which that answer cannot come any more.
constexpr int kFinishingLimitMs = 60000;

void setAutoEnable(const std::shared_ptr<framework::MenuItem>& item, bool value)
{
    if (item)
        item->setAutoEnable(value);
}

} // namespace

WindowFTPUpload::WindowFTPUpload() = default;
WindowFTPUpload::~WindowFTPUpload() = default;

std::shared_ptr<WindowFTPUpload> WindowFTPUpload::self()
{
    return std::static_pointer_cast<WindowFTPUpload>(shared_from_this());
}

void WindowFTPUpload::Layout()
{
    setMenuBar(MenuBar1::ImplicitInstance());
    applyWindowProperties({
        {"Title", std::string("Uploads")},
        {"Width", 333}, {"Height", 321},
        {"MinWidth", 64}, {"MinHeight", 64}, {"MaxWidth", 389}, {"MaxHeight", kMaxWindowHeight},
        {"Frame", 0}, {"Placement", 0},
        {"HasBackColor", true}, {"BackColor", Color::fromRgb(0xFFFFFF)},
        {"Visible", true}, {"Resizeable", false}, {"LiveResize", true},
        {"CloseButton", true}, {"MinimizeButton", true},
        {"MaximizeButton", false}, {"FullScreenButton", false}, {"FullScreen", false},
        {"MenuBarVisible", true}, {"Composite", false},
    });
}

void WindowFTPUpload::CreateControls()
{
    CreateControls0();
}

void WindowFTPUpload::CreateControls0()
{
    const auto me = self();

    UploadProgressCanvas = addControl<framework::Canvas>("UploadProgressCanvas", {
        {"Left", 7}, {"Top", 5}, {"Width", 304}, {"Height", 314}, {"Visible", true}, {"Enabled", true},
        {"EraseBackground", true}, {"Transparent", true}, {"DoubleBuffer", false},
        {"AcceptFocus", false}, {"AcceptTabs", false}, {"UseFocusRing", true}, {"TabStop", true}, {"TabIndex", 0},
        {"AutoDeactivate", true}, {"LockLeft", true}, {"LockTop", true}, {"LockRight", false}, {"LockBottom", false},
        {"HelpTag", std::string()},
    });
    UploadProgressCanvas->Paint.connect(bindWeak(me, &WindowFTPUpload::UploadProgressCanvas_Paint));

    ScrollBarUploads = addControl<framework::ScrollBar>("ScrollBarUploads", {
        {"Left", 308}, {"Top", 3}, {"Width", 19}, {"Height", 314}, {"Enabled", false}, {"Visible", true},
        {"Minimum", 0}, {"Value", 0}, {"Maximum", 100}, {"LineStep", 1}, {"PageStep", 20}, {"LiveScroll", false},
        {"AcceptFocus", true}, {"TabStop", true}, {"TabIndex", 1}, {"AutoDeactivate", true},
        {"LockLeft", true}, {"LockTop", true}, {"LockRight", false}, {"LockBottom", false}, {"HelpTag", std::string()},
    });
    ScrollBarUploads->MouseWheel.connect(bindWeak(me, &WindowFTPUpload::ScrollBarUploads_MouseWheel));
    ScrollBarUploads->ValueChanged.connect(bindWeak(me, &WindowFTPUpload::ScrollBarUploads_ValueChanged));
    ScrollBarUploads->Open.connect(bindWeak(me, &WindowFTPUpload::ScrollBarUploads_Open));

    TimerCheckInternetConnection = addControl<framework::Timer>("TimerCheckInternetConnection", {
        {"Mode", framework::Timer::ModeMultiple}, {"Period", 10000},
    });
    TimerCheckInternetConnection->Action.connect(bindWeak(me, &WindowFTPUpload::TimerCheckInternetConnection_Action));

    probe_ = std::make_shared<framework::HTTPSocket>();
    probeSilence_ = std::make_shared<framework::Timer>();
    probeSilence_->setMode(framework::Timer::ModeOff);
    probeSilence_->setPeriod(kProbeSilenceMs);
    probeSilence_->Action.connect(bindWeak(me, &WindowFTPUpload::probeSilent));
    probeAgain_ = std::make_shared<framework::Timer>();
    probeAgain_->setMode(framework::Timer::ModeOff);
    probeAgain_->setPeriod(kRefusedProbeMs);
    probeAgain_->Action.connect(bindWeak(me, &WindowFTPUpload::TimerCheckInternetConnection_Action));
    // Its answer is not read: any complete reply shows the service there.
    std::weak_ptr<WindowFTPUpload> weak = me;
    const auto progressed = [weak] {
        if (const auto window = weak.lock(); window && window->probeSilence_->Mode() != framework::Timer::ModeOff)
            window->probeSilence_->Reset();
    };
    probe_->PageReceived.connect(
        [weak](const std::string&, int, const framework::InternetHeaders&, const std::string&) {
            if (const auto window = weak.lock())
                window->probeAnswered();
        });
    // No connection at all (refused, reset, a TLS failure) is an outage as
    // much as silence is: the first answer after it continues the jobs.
    probe_->Error.connect([weak](int) {
        if (const auto window = weak.lock()) {
            window->probeSilence_->setMode(framework::Timer::ModeOff);
            window->connectionBoke = true;
            window->probeAgain_->setMode(framework::Timer::ModeSingle);
        }
    });
    probe_->Connected.connect(progressed);
    probe_->ReceiveProgress.connect([progressed](std::int64_t, std::int64_t, const std::string&) { progressed(); });
    probe_->SendProgress.connect([progressed](std::int64_t, std::int64_t) { progressed(); });
}

// ---- Rows ----------------------------------------------------------------------

void WindowFTPUpload::appendCCFTPUploadToWindow(const std::function<void()>& whenEmbedded)
{
    // The pending events below may close this window.
    const auto keepAlive = self();
    int shown = 0;
    for (const auto& job : groupCCFTPUpload)
        if (job && job->Visible())
            ++shown;
    if (groupCCFTPUpload.empty() || !groupCCFTPUpload.back())
        return;
    const std::size_t last = groupCCFTPUpload.size() - 1;
    const auto job = groupCCFTPUpload[last];
    if (last % 2 == 1)
        job->bgColor = 1;
    const int top = kRowHeight * (shown - 1);
    job->EmbedWithin(*UploadProgressCanvas, 0, top, -1, -1);
    UploadProgressCanvas->setHeight(kRowHeight * shown);
    UploadProgressCanvas->Invalidate(true);
    ScrollBarUploads->setMaximum(kRowHeight * (shown - 1));

    if (whenEmbedded) {
        whenEmbedded();
        if (!isOpen() || job->isGone())
            return;
    }
    framework::Application::DoEvents(10);
    if (!isOpen() || job->isGone())
        return;
    job->LabelColName()->Refresh();
    job->LabelEventName()->Refresh();
    job->LabelStatus()->Refresh();
    job->Refresh();
    Refresh();
}

void WindowFTPUpload::startHandedOver(CCFTPUpload& job)
{
    if (!job.isInitialized)
        job.initialize();
}

void WindowFTPUpload::UploadProgressCanvas_Paint(framework::Graphics&, const std::vector<framework::Rect>&)
{
}

void WindowFTPUpload::ScrollBarUploads_Open()
{
    ScrollBarUploads->setEnabled(false);
}

bool WindowFTPUpload::ScrollBarUploads_MouseWheel(int, int, int, int wheelDeltaY)
{
    if (ScrollBarUploads->Enabled())
        ScrollBarUploads->setValue(ScrollBarUploads->Value() + wheelDeltaY);
    else
        ScrollBarUploads->setValue(0);
    return false;
}

void WindowFTPUpload::ScrollBarUploads_ValueChanged()
{
    const int value = ScrollBarUploads->Value();
    UploadProgressCanvas->Scroll(0, currentMousePositionY - value);
    UploadProgressCanvas->Refresh(true);
    currentMousePositionY = value;
}

// ---- Opening and closing -------------------------------------------------------

void WindowFTPUpload::Event_Open()
{
    setAutoEnable(FileLoginToVenmarchPlinthway(), false);
    activeFTPUploadWindow = self();
    setAutoEnable(FileClearQueue(), false);
}

void WindowFTPUpload::Event_Close()
{
    finishJobs();
    if (probe_)
        probe_->closeControl();
    if (probeSilence_)
        probeSilence_->closeControl();
    if (probeAgain_)
        probeAgain_->closeControl();
    setAutoEnable(FileClearQueue(), true);
    activeFTPUploadWindow = nullptr;
    if (!activeUploadWindow)
        setAutoEnable(FileLoginToVenmarchPlinthway(), true);
}

bool WindowFTPUpload::Event_CancelClose(bool)
{
    bool unfinished = false;
    for (const auto& job : groupCCFTPUpload)
        if (job && !job->jobFinished && !job->hasStopped())
            unfinished = true;
    if (!unfinished)
        return false;

    framework::MessageDialog dialog;
    dialog.Icon = framework::DialogIcon::Caution;
    dialog.Message = "It seems there are few jobs still uploading. Are you sure you want to close?";
    dialog.ActionButton.Caption = "Yes";
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = "No";
    dialog.CancelButton.Visible = false;
    // The dialog runs other events while it waits for the answer.
    const auto keepAlive = self();
    if (dialog.ShowModal() != &dialog.ActionButton)
        return true;
    // Nothing stops yet: on a quit another window may still say no. The
    // jobs finish when the window closes.
    return false;
}

void WindowFTPUpload::finishJobs()
{
    // Every job takes no new image; the registrations the service is
    // answering now are heard and their lines removed, so that no image
    // registered stays queued for the next resume to send again. The wait
    // runs other events and ends at the latest when those answers could no
    // longer come.
    const auto keepAlive = self();
    const auto jobs = groupCCFTPUpload;
    bool waiting = false;
    for (const auto& job : jobs) {
        if (!job)
            continue;
        job->finishUp();
        waiting = waiting || !job->finishedUp();
    }
    if (waiting) {
        setTitle("Uploads (finishing)");
        Refresh();
        bool overdue = false;
        framework::Timer limit;
        limit.setPeriod(kFinishingLimitMs);
        limit.Action.connect([&overdue] { overdue = true; });
        limit.setMode(framework::Timer::ModeSingle);
        const auto finished = [&jobs] {
            return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return !job || job->finishedUp(); });
        };
        while (!overdue && !finished())
            framework::Application::RunEventsFor(20);
    }
    // Whatever is left goes with the window; its images stay queued.
    for (const auto& job : jobs)
        if (job)
            job->cancelJob();
}

void WindowFTPUpload::Event_Resized()
{
    setMaxHeight(kMaxWindowHeight);
}

// ---- Connectivity ----------------------------------------------------------------

void WindowFTPUpload::TimerCheckInternetConnection_Action()
{
    int running = 0;
    for (const auto& job : groupCCFTPUpload)
        if (job && job->Visible() && !job->jobFinished && !job->hasStopped())
            ++running;
    if (running == 0 || !probe_)
        return;

    // The same request a channel asks its unique names with; a probe still
    // out from the last tick is given up for this one.
    probe_->Post(ServicePaths::webUrl(ServicePaths::getUniqueFileName));
    probeSilence_->setMode(framework::Timer::ModeSingle);
}

void WindowFTPUpload::probeSilent()
{
    // The probe runs on: if its answer still comes, the service is only
    // slow, and that answer ends the outage at once.
    connectionBoke = true;
}

void WindowFTPUpload::probeAnswered()
{
    probeSilence_->setMode(framework::Timer::ModeOff);
    if (connectionBoke)
        restartJobs();
}

void WindowFTPUpload::restartJobs()
{
    const auto keepAlive = self();
    // A restart may complete a job, whose wait runs other events: the list is
    // read afresh on each pass. Each job goes on from where its channels
    // stand, so a job that is merely slow loses nothing by it.
    for (std::size_t i = 0; i < groupCCFTPUpload.size(); ++i) {
        const auto job = groupCCFTPUpload[i];
        if (!job || job->jobFinished || !job->isInitialized || job->hasStopped())
            continue;
        job->ResumeUpload();
        connectionBoke = false;
    }
}
