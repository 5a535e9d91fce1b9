// The end of a job whose images the storage refuses again and again.

#include "jobs/CCFTPUpload.h"

#include "framework/Label.h"
#include "framework/MessageBox.h"

void CCFTPUpload::storageRefusedTooOften()
{
    // The message below runs other events, which may drop the job meanwhile.
    const auto keepAlive = self();
    if (failed_)
        return;
    failed_ = true;
    setTimeoutTimersRunning(false);
    if (LabelStatus_ && !LabelStatus_->isGone()) {
        LabelStatus_->setText("Upload stopped: the storage refused the images. They stay queued.");
        LabelStatus_->Refresh();
    }
    // Jobs waiting behind this one would otherwise never get their turn.
    activateNextFolderUploadInQueue();
    // Nothing restarts a stopped job, so the user is told, not only on its row.
    framework::MessageBox::Show("The upload to \"" + eventName
                                + "\" has stopped: Venmarch Plinthway's storage refused its images again and again, "
                                  "also with a fresh upload permission. The images not uploaded yet stay queued and "
                                  "are offered again after the next login.");
}
