#include "support/HandOverProbe.h"

#include "framework/Timer.h"
#include "framework/Window.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace testsupport {

HandOverProbe::HandOverProbe(std::shared_ptr<CCFTPUpload> finishing, std::function<bool()> started, bool runEvents)
    : finishing_(std::move(finishing)), started_(std::move(started)), runEvents_(runEvents)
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
        // Once its row is made: the layout's pending events are the ones that
        // run. A job that is to get on with its images needs its channels
        // wired to their replies first.
        if (job && job != finishing_ && !job->isInitialized && !job->filesToUpload.empty() && job->LabelStatus()
            && (!runEvents_ || job->channel(CCFTPUpload::kChannels - 1).backOff))
            arriving = job;
    if (!arriving)
        return false;
    fired_ = true;
    // Its end starts the first job of the window that has not started.
    finishing_->ResumeUpload();
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (arriving->isInitialized && !started_() && !deadline.hasExpired()) {
        if (runEvents_) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(1);
        }
    }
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
    job->mainWindow = WindowUpload::forJobs();
    window->groupCCFTPUpload.push_back(job);
    window->appendCCFTPUploadToWindow();
    job->isInitialized = true;
    return job;
}

} // namespace testsupport
