// A stored image's registration with the service, and the reply that moves
// its channel on.

#include "jobs/CCFTPUpload.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/ProgressBar.h"
#include "framework/Text.h"
#include "common/OpenWindows.h"
#include "common/PluginFunctions.h"
#include "transfer/TransferRequests.h"
#include "common/ServicePaths.h"

#include <optional>

namespace {

// Where in the event the image goes, as the query's assignment keys; none
// when no rule covers the ids (only a negative id gets there).
std::optional<std::string> assignment(bool favourites, bool catsFromFolders, std::int32_t collection,
                                      std::int32_t category)
{
    using framework::Str;
    if (favourites && category == 0)
        return "&isFav=1";
    if (favourites && category > 0)
        return "&isFav=1&assign_group=" + Str(category);
    if (catsFromFolders)
        return "&assign_group=" + Str(category);
    if (collection > 0 && category > 0)
        return "&assign_collection=" + Str(collection) + "&assign_group=" + Str(category);
    if (!favourites && collection == 0 && category == 0)
        return std::string();
    if (!favourites && collection == 0 && category > 0)
        return "&assign_group=" + Str(category);
    if (!favourites && collection > 0)
        return "&assign_collection=" + Str(collection);
    return std::nullopt;
}

} // namespace

void CCFTPUpload::UpdateTheDataBase(bool favourites, const std::string& accountNumber, const std::string& eventIdText,
                                    const std::string& creationDate, std::int32_t collection, std::int32_t category,
                                    const std::string& fileSize, const std::string& fileName,
                                    const std::string& uniqueName, std::int32_t channelNumber)
{
    if (!activeFTPUploadWindow || channelNumber < 0 || channelNumber >= kChannels)
        return;
    UploadChannel& channel = channels_[static_cast<std::size_t>(channelNumber)];
    const auto assigned = assignment(favourites, buildCatsFromFolders, collection, category);
    if (!assigned || !channel.afterUploadImage || hasStopped())
        return;
    if (registrationHeld(channel)) {
        // The job's lines are not in the queue file yet, or the channel's
        // previous image is still listed there: this registration goes once
        // the file is as it must be. Whatever abandons the channel's requests
        // drops it too.
        channel.waitingRegistration = [=, this] {
            UpdateTheDataBase(favourites, accountNumber, eventIdText, creationDate, collection, category, fileSize,
                              fileName, uniqueName, channelNumber);
        };
        return;
    }

    // The creation date and the file name come encoded; every other value is
    // encoded here, once.
    using plugins::EncodeURLComponent;
    const std::string url = ServicePaths::webUrl(std::string(ServicePaths::newUpload)
                                             + "?add_file_size=1&renameRequired=0&uploadSource=" + "desktopMac" + "&"
                                             + "acctNo=" + EncodeURLComponent(accountNumber)
                                             + "&eventId=" + EncodeURLComponent(eventIdText)
                                             + "&fileOrgDate=" + creationDate + *assigned
                                             + "&filesize=" + EncodeURLComponent(fileSize)
                                             + "&filename=" + fileName
                                             + "&newName=" + EncodeURLComponent(uniqueName));
    channel.stage = UploadChannel::Stage::Registering;
    channel.requestAttempt = channel.attempt;
    channel.afterUploadImage->Post(url);
}

void CCFTPUpload::imageRegistered(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    channel.stage = UploadChannel::Stage::Idle;
    ResetInternetConnectionCheckTimer(index + 1);
    const std::int32_t registered = counter3 + 1;
    if (!uploadProgressBar_ || uploadProgressBar_->isGone())
        return;
    uploadProgressBar_->setValue(registered);
    if (!LabelStatus_ || LabelStatus_->isGone())
        return;
    counter3 = registered;
    showProgress();
    LabelColName_->Refresh();
    LabelEventName_->Refresh();
    uploadProgressBar_->Refresh();

    // The start's lines and this removal go through the one writer in the
    // order they were asked for, so the removal never waits for doingFileChanges.
    if (const auto image = imageAt(channel.position))
        UpdateFile(image->AbsolutePath(), channel.position);

    const std::int32_t next = channel.position + 3;
    const auto showName = [&](const std::vector<std::string>& names, const char* caption) {
        if (next <= static_cast<std::int32_t>(names.size()) - 1) {
            LabelColName_->setText(caption + names[static_cast<std::size_t>(next)]);
            LabelColName_->Refresh();
        }
    };
    if (colNameArray.size() > 1)
        showName(colNameArray, "Collection Name: ");
    else if (catNameArray.size() > 1)
        showName(catNameArray, "Category Name: ");
    nextImage(index);
}
