// The storage endpoint's answer to a channel's image post.

#include "jobs/CCFTPUpload.h"

#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "common/OpenWindows.h"
#include "common/PluginFunctions.h"

namespace {

// Day/month/year hour:minute:second, each without leading zeros, as the
// service reads an image's creation date.
std::string creationDateText(const framework::FolderItem& image)
{
    const auto date = image.CreationDate();
    if (!date)
        return {};
    using framework::Str;
    return Str(date->Day()) + "/" + Str(date->Month()) + "/" + Str(date->Year()) + " " + Str(date->Hour()) + ":"
           + Str(date->Minute()) + ":" + Str(date->Second());
}

} // namespace

void CCFTPUpload::registerImage(int index)
{
    if (!activeFTPUploadWindow)
        return;
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    const auto image = imageAt(channel.position);
    if (!image || pauseUpload)
        return;
    // The size is the one the storage form announced, from the open image.
    UpdateTheDataBase(favSelected, accountNo, framework::Str(eventId),
                      plugins::EncodeURLComponent(creationDateText(*image)), collectionId, catId,
                      framework::Str(channel.imageLength), plugins::EncodeURLComponent(image->Name()),
                      channel.uniqueName, index);
}

void CCFTPUpload::backOffEnded(int index)
{
    restartChannel(index, UploadChannel::Event::BackOffEnded);
}

void CCFTPUpload::storageRefusedTooOften()
{
    // The message below runs other events, which may drop the job meanwhile.
    const auto keepAlive = self();
    failed_ = true;
    for (auto& channel : channels_) {
        abandonRequests(channel);
        channel.stage = UploadChannel::Stage::Idle;
    }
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
