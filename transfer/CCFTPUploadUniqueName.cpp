// A channel's image from its unique name to its storage post.

#include "jobs/CCFTPUpload.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "jobs/MainWindowForJobs.h"
#include "transfer/StorageForm.h"
#include "transfer/TransferRequests.h"
#include "shell/ServicePaths.h"

std::string CCFTPUpload::getFileExtention(const std::shared_ptr<framework::FolderItem>& file)
{
    if (!file)
        return {};
    const std::string name = file->Name();
    return framework::Lowercase(framework::NthField(name, ".", framework::CountFields(name, ".")));
}

void CCFTPUpload::uniqueNameReceived(int index, const std::string& content)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (channel.stage != UploadChannel::Stage::AwaitingName || channel.requestAttempt != channel.attempt)
        return;
    channelProgressed(index);
    // Until the post below goes out, the channel waits for its time-out.
    channel.stage = UploadChannel::Stage::Idle;

    // The name goes into the object key, the form and the registration's
    // query exactly as the service sent it, so anything but a safe name is
    // an error reply.
    if (content.empty() || framework::Contains(content, "Error") || !transfer::isSafeServiceName(content))
        return;
    const auto image = imageAt(channel.position);
    if (!image)
        return;
    if (!image->OpenAsBinaryFile(false))
        return;
    const std::uint64_t length = image->Length();

    accountNo = framework::Uppercase(accountNo);
    channel.uniqueName = content;
    const std::string key =
        accountNo + "/event_" + framework::Str(eventId) + "/" + channel.uniqueName + "." + getFileExtention(image);

    // With a main window open its policy is the one in force, empty or not.
    StorageForm::Fields fields;
    fields.fileName = image->Name();
    fields.key = key;
    if (const auto permit = MainWindowForJobs::permit()) {
        fields.signature = permit->signature;
        fields.policy = permit->policy;
    } else {
        fields.signature = signature;
        fields.policy = policy;
    }
    fields.accessKeyId = framework::Settings::current().accessKeyId;

    if (!channel.uploadImage)
        return;
    channel.uploadImage->SetPostContent(StorageForm::body(fields, image->AbsolutePath(), length),
                                        StorageForm::kContentType);
    channel.stage = UploadChannel::Stage::Storing;
    channel.requestAttempt = channel.attempt;
    channel.uploadImage->Post(ServicePaths::storageUrl());
}
