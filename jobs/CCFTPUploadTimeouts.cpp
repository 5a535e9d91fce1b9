// A channel that has made no progress for a time-out's period sends its
// current image again; the uploads window's connectivity countdown.

#include "jobs/CCFTPUpload.h"

#include "framework/Seams.h"
#include "framework/Timer.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"

void CCFTPUpload::channelTimedOut(int index)
{
    // A lost reply is asked again at its time-out whatever the connectivity
    // check holds: a slow service can make the check think the connection
    // broken while the channels' requests still get through.
    if (!activeFTPUploadWindow)
        return;
    ResetTheSocket(index + 1);
}

bool CCFTPUpload::ResetTheSocket(std::int32_t channelNumber)
{
    if (!activeFTPUploadWindow || channelNumber < 1 || channelNumber > kChannels || jobFinished)
        return false;
    const int index = channelNumber - 1;
    // The channel itself knows its last progress, some of which the row may
    // not have heard of yet.
    const auto& timer = rowChannels_[static_cast<std::size_t>(index)].timeoutCheck;
    if (!imagesLeft())
        return false;
    refreshAddresses();
    channels_->timeOut(index, framework::Seams::scaledMilliseconds(timer ? timer->Period() : 120000));
    return false;
}

void CCFTPUpload::ResetInternetConnectionCheckTimer(std::int32_t)
{
    const auto window = activeFTPUploadWindow;
    if (window && window->TimerCheckInternetConnection)
        window->TimerCheckInternetConnection->Reset();
}
