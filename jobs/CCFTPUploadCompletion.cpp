// The end of a job, the restart of a running one after an outage, and the
// queue of jobs waiting in the uploads window.

#include "jobs/CCFTPUpload.h"

#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/Label.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"
#include "common/Utilities.h"
#include "common/ServicePaths.h"

namespace {

// Whether the finished job is what the main window still shows: the same
// choice as at its last Upload, and the same rows selected in its menus.
bool mainWindowShowsJob(const CCFTPUpload& job, const MainWindowForJobs::Choice& main)
{
    const bool sameChoice = (job.collectionId == main.finalColId || job.catId == main.finalCatId)
                            && job.eventId == main.finaleventId && job.favSelected == main.favColSelected
                            && (job.buildCollectionFromFolders == main.buildCollectionsfromFolder
                                || job.buildCatsFromFolders == main.buildCatsfromFolder);
    if (!sameChoice)
        return false;
    if (main.collectionRow > 0 && main.eventRow > 0)
        return job.collectionId == main.collectionTag && job.eventId == main.eventTag;
    if (main.categoryRow > 0 && main.eventRow > 0)
        return job.catId == main.categoryTag && job.eventId == main.eventTag;
    return false;
}

} // namespace

void CCFTPUpload::completeJob()
{
    // Replies, timers and a restart can all reach here again while the wait
    // below runs other events; the job completes once.
    // Nor is a job complete while a registered image is still listed: it
    // completes once a retried write has taken the last line out.
    if (completing_ || jobFinished || finishing_ || waitsForQueue())
        return;
    completing_ = true;
    // The wait runs other events, which may close the uploads window and drop
    // every other reference to this job.
    const auto keepAlive = self();
    waitSeconds(5, 10);
    completing_ = false;
    if (!LabelStatus_ || LabelStatus_->isGone() || hasStopped() || finishing_ || waitsForQueue())
        return;
    // The last line is still on its way out of the file: the job is
    // complete once it is out.
    if (channels_->removalsUnderWay() > 0) {
        completionDue_ = true;
        return;
    }
    endJob();
}

void CCFTPUpload::endJob()
{
    completionDue_ = false;
    // Anything that went wrong stays said at the end.
    const std::string trouble = problems();
    LabelStatus_->setText(trouble.empty() ? std::string("Upload Completed")
                                          : "Upload did not complete cleanly. " + trouble);
    jobFinished = true;
    LabelStatus_->Refresh();
    LabelColName_->Refresh();
    LabelEventName_->Refresh();
    // A finished job sends nothing more, listed in the window or not: its
    // channels' threads end.
    channels_->stop(false);
    counter2() = 0;
    counter1() = 0;
    counter() = 0;
    counter3 = 0;
    setTimeoutTimersRunning(false);
    showClearButton();

    if (mainWindow)
        if (const auto main = mainWindow->choice(); main && mainWindowShowsJob(*this, *main))
            mainWindow->emptyImageList();
}

void CCFTPUpload::finishUp()
{
    if (hasStopped() || jobFinished || finishing_)
        return;
    finishing_ = true;
    setTimeoutTimersRunning(false);
    // What the service is answering is heard, a stored image registered once
    // more; nothing else goes.
    channels_->finishUp();
    if (!finishedUp() && LabelStatus_ && !LabelStatus_->isGone()) {
        LabelStatus_->setText("Finishing: waiting for the service's last answers...");
        LabelStatus_->Refresh();
    }
}

bool CCFTPUpload::finishedUp() const
{
    return hasStopped() || jobFinished || channels_->finishedUp();
}

bool CCFTPUpload::ResumeUpload()
{
    if (!activeFTPUploadWindow || hasStopped() || jobFinished)
        return false;
    if (!imagesLeft()) {
        completeJob();
        return false;
    }
    // Each channel goes on from where it stands: a stored image is
    // registered again under its name, a post still under way runs on.
    refreshAddresses();
    for (int k = 0; k < kChannels; ++k)
        channels_->restart(k);
    return false;
}

void CCFTPUpload::showClearButton()
{
    if (!CanvasCancel_ || CanvasCancel_->isGone())
        return;
    activateNextFolderUploadInQueue();
    const auto window = activeFTPUploadWindow;
    if (!window)
        return;
    for (std::size_t i = 0; i < window->groupCCFTPUpload.size(); ++i) {
        const auto& job = window->groupCCFTPUpload[i];
        if (job && job->jobFinished) {
            if (job->CanvasCancel())
                job->CanvasCancel()->Refresh(true);
            enableAndDisableTimeoutCheckTimers(static_cast<std::int32_t>(i), "Disable");
        }
    }
}

void CCFTPUpload::activateNextFolderUploadInQueue()
{
    const auto window = activeFTPUploadWindow;
    if (!window)
        return;
    int visible = 0;
    int finished = 0;
    for (const auto& job : window->groupCCFTPUpload)
        if (job && job->Visible())
            ++visible;
    for (const auto& job : window->groupCCFTPUpload)
        if (job && job->jobFinished)
            ++finished;
    if (finished > visible)
        return;
    for (std::size_t i = 0; i < window->groupCCFTPUpload.size(); ++i) {
        const auto job = window->groupCCFTPUpload[i];
        if (job && !job->isInitialized) {
            job->initialize();
            enableAndDisableTimeoutCheckTimers(static_cast<std::int32_t>(i), "Enable");
            return;
        }
    }
}

void CCFTPUpload::enableAndDisableTimeoutCheckTimers(std::int32_t index, const std::string& action)
{
    const auto window = activeFTPUploadWindow;
    if (!window || index < 0 || static_cast<std::size_t>(index) >= window->groupCCFTPUpload.size())
        return;
    const auto job = window->groupCCFTPUpload[static_cast<std::size_t>(index)];
    if (!job)
        return;
    const bool enable = framework::Equals(action, "Enable");
    if (!enable && !framework::Equals(action, "Disable"))
        return;
    // "Enable" touches only the mode and "Disable" only the enabled flag, so
    // a job switched off is never switched on again.
    for (const auto& timer : {job->TimeoutCheck(), job->TimeoutCheck1(), job->TimeoutCheck2()}) {
        if (!timer)
            continue;
        if (enable)
            timer->setMode(framework::Timer::ModeMultiple);
        else
            timer->setEnabled(false);
    }
}
