// A stored image's registration with the service, as the job's own member
// sends it on one of its channels.

#include "jobs/CCFTPUpload.h"

#include "common/OpenWindows.h"
#include "common/ServicePaths.h"
#include "transfer/TransferRequests.h"

void CCFTPUpload::UpdateTheDataBase(bool favourites, const std::string& accountNumber, const std::string& eventIdText,
                                    const std::string& creationDate, std::int32_t collection, std::int32_t category,
                                    const std::string& fileSize, const std::string& fileName,
                                    const std::string& uniqueName, std::int32_t channelNumber)
{
    if (!activeFTPUploadWindow || channelNumber < 0 || channelNumber >= kChannels || hasStopped())
        return;
    const auto url = transfer::registrationUrl(ServicePaths::webUrl(ServicePaths::newUpload), favourites,
                                               buildCatsFromFolders, accountNumber, eventIdText, creationDate,
                                               collection, category, fileSize, fileName, uniqueName);
    if (!url)
        return;
    // On the channel, like the registrations the channel sends itself: it
    // waits while the job's lines are not in the queue file yet or the
    // channel's previous image is still listed there.
    channels_->sendRegistration(channelNumber, *url);
}
