/*
 * Turns a gathered ResumedJob into a CCFTPUpload and hands it to the uploads window, which is
 * created first when none is active. The job carries its own signature and policy, so the main
 * window must hold both before the call.
 */
#include "resume/ResumedJob.h"

#include "framework/Window.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"

#include <memory>

namespace resume {

void startResumedJob(WindowUpload& window, const ResumedJob& resumed)
{
    if (!activeFTPUploadWindow) {
        // The steps below reach the window through activeFTPUploadWindow, not through created,
        // which ends with this block.
        const auto created = framework::Window::create<WindowFTPUpload>();
        created->signature = window.signature;
        created->policy = window.policy;
    }

    const auto job = std::make_shared<CCFTPUpload>();
    // Taken from the main window, since an uploads window that was already active keeps the pair
    // it has.
    job->signature = window.signature;
    job->policy = window.policy;
    job->accountNo = window.accountNo;
    job->mainWindow = WindowUpload::forJobs();
    job->eventId = resumed.eventId;
    job->favSelected = resumed.favSelected;
    job->collectionId = resumed.collectionId;
    job->catId = resumed.catId;
    job->buildCollectionFromFolders = false;
    job->buildCatsFromFolders = false;
    job->eventName = resumed.eventName;
    job->collectionName = resumed.collectionName;
    job->categoryName = resumed.categoryName;
    job->filesToUpload = resumed.filesToUpload;
    // Each image came from a queue line that is still in the file.
    job->linesAlreadyQueued = true;

    // Without an open uploads window the job is dropped.
    const auto uploads = activeFTPUploadWindow;
    if (!uploads)
        return;
    // The append call is passed no job, so the job joins the group first.
    uploads->groupCCFTPUpload.push_back(job);
    uploads->appendCCFTPUploadToWindow();
    WindowFTPUpload::startHandedOver(*job);
    uploads->Show();
}

} // namespace resume
