#include "support/HandOverProbe.h"

#include "framework/Timer.h"
#include "framework/Window.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "shell/OpenWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

HandOverProbe::HandOverProbe(std::shared_ptr<CCFTPUpload> finishing, std::function<bool()> started)
    : finishing_(std::move(finishing)), started_(std::move(started))
{
    QCoreApplication::instance()->installEventFilter(this);
}

HandOverProbe::~HandOverProbe()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HandOverProbe::eventFilter(QObject*, QEvent*)
{
    const auto window = activeFTPUploadWindow;
    if (fired_ || !window)
        return false;
    std::shared_ptr<CCFTPUpload> arriving;
    for (const auto& job : window->groupCCFTPUpload)
        // Once its row is made: the layout's pending events are the ones that run.
        if (job && job != finishing_ && !job->isInitialized && !job->filesToUpload.empty() && job->LabelStatus())
            arriving = job;
    if (!arriving)
        return false;
    fired_ = true;
    // Its end starts the first job of the window that has not started.
    finishing_->ResumeUpload();
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (arriving->isInitialized && !started_() && !deadline.hasExpired())
        QThread::msleep(1);
    return false;
}

std::shared_ptr<CCFTPUpload> listIdleStartedJob()
{
    auto window = activeFTPUploadWindow;
    if (!window) {
        window = framework::Window::create<WindowFTPUpload>();
        // Its connectivity check would find the started job running and
        // probe with a unique-name request of its own, which the tests count
        // among the jobs' names once the steps before the hand-over take
        // longer than the check's scaled period.
        window->TimerCheckInternetConnection->setMode(framework::Timer::ModeOff);
    }
    auto job = std::make_shared<CCFTPUpload>();
    window->groupCCFTPUpload.push_back(job);
    window->appendCCFTPUploadToWindow();
    job->isInitialized = true;
    return job;
}

} // namespace testsupport
