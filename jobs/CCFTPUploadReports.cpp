// What the channels' reports tell the job: the row's counts and texts, the
// channels' timers, and what the interface thread does for them (a fresh
// policy, the queue file's waits, the job's end).

#include "jobs/CCFTPUpload.h"

#include "framework/Label.h"
#include "framework/ProgressBar.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "jobs/MainWindowForJobs.h"

namespace {

bool usable(const std::shared_ptr<framework::Label>& label)
{
    return label && !label->isGone();
}

} // namespace

std::optional<UploadChannels::Permit> CCFTPUpload::mainWindowPermit() const
{
    if (const auto permit = mainWindow ? mainWindow->permit() : std::nullopt)
        return UploadChannels::Permit{permit->policy, permit->signature};
    return std::nullopt;
}

void CCFTPUpload::applyReport()
{
    // What follows may run other events (a message, the completion's wait),
    // which may close the window and drop every other reference to the job.
    const auto keepAlive = self();
    const UploadChannels::Report report = channels_->takeReport();
    // The next report comes after a pause, however busy the channels are: the
    // row's paints and the interface thread's turns stay off the images' way.
    if (reportPause_ && !reportPause_->isGone())
        reportPause_->setMode(framework::Timer::ModeSingle);
    else
        channels_->reportsMayCome();

    doingFileChanges = report.mergesUnderWay > 0;
    updatingFile = report.removalsUnderWay > 0;
    if (report.posted)
        accountNo = framework::Uppercase(accountNo);
    for (int k = 0; k < kChannels; ++k) {
        const auto& timer = rowChannels_[static_cast<std::size_t>(k)].timeoutCheck;
        if (report.progressed[static_cast<std::size_t>(k)] && timer)
            timer->Reset();
    }
    for (const auto& [index, attempt] : report.backOffs) {
        RowChannel& row = rowChannels_[static_cast<std::size_t>(index)];
        row.backOffAttempt = attempt;
        if (row.backOff) {
            // The minute counts from this back-off's start.
            row.backOff->setMode(framework::Timer::ModeOff);
            row.backOff->setMode(framework::Timer::ModeSingle);
        }
    }
    channels_->setMainPermit(mainWindowPermit());
    if (report.permitWanted)
        askForPermit();
    if (report.queueFailure)
        queueWriteFailed(*report.queueFailure);
    if (report.queueWritable && !report.waitsForQueue)
        queueWritable();
    if (report.unreadable > 0) {
        unreadable_ += report.unreadable;
        showProgress();
    }
    if (report.registered > 0)
        registrationsReported(report);
    if (report.stoppedForRefusals) {
        storageRefusedTooOften();
        return;
    }

    if (!started_ || hasStopped() || jobFinished || finishing_)
        return;
    if (!imagesLeft())
        completeJob();
    if (completionDue_ && channels_->removalsUnderWay() == 0 && !waitsForQueue() && !hasStopped() && !finishing_
        && usable(LabelStatus_))
        endJob();
}

void CCFTPUpload::registrationsReported(const UploadChannels::Report& report)
{
    ResetInternetConnectionCheckTimer(1);
    const std::int32_t registered = counter3 + report.registered;
    if (!uploadProgressBar_ || uploadProgressBar_->isGone())
        return;
    uploadProgressBar_->setValue(registered);
    if (!usable(LabelStatus_))
        return;
    counter3 = registered;
    showProgress();
    LabelColName_->Refresh();
    LabelEventName_->Refresh();
    uploadProgressBar_->Refresh();

    const std::int32_t next = report.nextOfRegistered;
    const auto showName = [&](const std::vector<std::string>& names, const char* caption) {
        if (next >= 0 && next <= static_cast<std::int32_t>(names.size()) - 1) {
            LabelColName_->setText(caption + names[static_cast<std::size_t>(next)]);
            LabelColName_->Refresh();
        }
    };
    if (colNameArray.size() > 1)
        showName(colNameArray, "Collection Name: ");
    else if (catNameArray.size() > 1)
        showName(catNameArray, "Category Name: ");
}
