// A channel's image from its unique name to its storage post.

#include "jobs/CCFTPUpload.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "transfer/StorageForm.h"
#include "transfer/TransferRequests.h"
#include "common/ServicePaths.h"

std::string CCFTPUpload::getFileExtention(const std::shared_ptr<framework::FolderItem>& file)
{
    if (!file)
        return {};
    const std::string name = file->Name();
    return framework::Lowercase(framework::NthField(name, ".", framework::CountFields(name, ".")));
}

void CCFTPUpload::storeImage(int index, const std::string& name)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    const auto image = imageAt(channel.position);
    // Until the post below goes out, the channel waits for its time-out.
    channel.stage = UploadChannel::Stage::Idle;
    if (!image || !channel.image || !channel.uploadImage)
        return;

    accountNo = framework::Uppercase(accountNo);
    channel.uniqueName = name;
    channel.named = true;
    const std::string key =
        accountNo + "/event_" + framework::Str(eventId) + "/" + channel.uniqueName + "." + getFileExtention(image);

    // With a main window open its policy is the one in force, empty or not,
    // until the storage refused one and the job got a fresh one of its own.
    StorageForm::Fields fields;
    fields.fileName = image->Name();
    fields.key = key;
    const auto permit = mainWindow ? mainWindow->permit() : std::nullopt;
    if (permit && !permitRenewed_) {
        fields.signature = permit->signature;
        fields.policy = permit->policy;
    } else {
        fields.signature = signature;
        fields.policy = policy;
    }
    fields.accessKeyId = framework::Settings::current().accessKeyId;

    channel.uploadImage->SetPostContent(StorageForm::body(fields, channel.image, channel.imageLength),
                                        StorageForm::kContentType);
    channel.stage = UploadChannel::Stage::Storing;
    channel.requestAttempt = channel.attempt;
    channel.uploadImage->Post(ServicePaths::storageUrl());
}
