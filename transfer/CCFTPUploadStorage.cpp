// The storage endpoint's answer to a channel's image post.

#include "jobs/CCFTPUpload.h"

#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "shell/OpenWindows.h"
#include "shell/PluginFunctions.h"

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

void CCFTPUpload::storageReplied(int index, int status, const std::string& content)
{
    if (!activeFTPUploadWindow)
        return;
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (channel.stage != UploadChannel::Stage::Storing || channel.requestAttempt != channel.attempt)
        return;
    channelProgressed(index);
    channel.stage = UploadChannel::Stage::Idle;
    const auto image = imageAt(channel.position);
    if (!image)
        return;

    const bool stored = status == 204 && framework::Trim(content).empty();
    if (!stored) {
        // The image waits for its channel's time-out; a storage that keeps
        // refusing (an expired policy, say) ends the job instead of looping.
        if (++channel.storageRefusals >= kMaxStorageRefusals)
            storageRefusedTooOften();
        return;
    }
    channel.storageRefusals = 0;
    if (pauseUpload)
        return;
    UpdateTheDataBase(favSelected, accountNo, framework::Str(eventId),
                      plugins::EncodeURLComponent(creationDateText(*image)), collectionId, catId,
                      framework::Str(image->Length()), plugins::EncodeURLComponent(image->Name()),
                      channel.uniqueName, index);
}

void CCFTPUpload::storageFailed(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (channel.stage != UploadChannel::Stage::Storing || channel.requestAttempt != channel.attempt)
        return;
    // The minute before the image goes again runs on a timer, so the rest
    // of the program carries on meanwhile.
    channel.stage = UploadChannel::Stage::BackingOff;
    channel.backOff->setMode(framework::Timer::ModeSingle);
}

void CCFTPUpload::backOffEnded(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (channel.stage != UploadChannel::Stage::BackingOff)
        return;
    channel.stage = UploadChannel::Stage::Idle;
    if (imageAt(channel.position))
        startChannel(index);
}

void CCFTPUpload::storageRefusedTooOften()
{
    failed_ = true;
    for (auto& channel : channels_)
        abandonChannel(channel);
    setTimeoutTimersRunning(false);
    if (LabelStatus_ && !LabelStatus_->isGone()) {
        LabelStatus_->setText("Upload stopped: the storage refused the images. They stay queued.");
        LabelStatus_->Refresh();
    }
    // Jobs waiting behind this one would otherwise never get their turn.
    activateNextFolderUploadInQueue();
}
