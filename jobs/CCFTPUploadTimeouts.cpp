// A channel that has made no progress for a time-out's period sends its
// current image again; the uploads window's connectivity countdown.

#include "jobs/CCFTPUpload.h"

#include "framework/Timer.h"
#include "jobs/WindowFTPUpload.h"
#include "shell/OpenWindows.h"

void CCFTPUpload::channelTimedOut(int index)
{
    const auto window = activeFTPUploadWindow;
    // While the connection counts as broken the restart is the connectivity check's.
    if (!window || window->connectionBoke)
        return;
    if (channels_[static_cast<std::size_t>(index)].stage == UploadChannel::Stage::BackingOff)
        return;
    ResetTheSocket(index + 1);
}

bool CCFTPUpload::ResetTheSocket(std::int32_t channelNumber)
{
    if (!activeFTPUploadWindow || channelNumber < 1 || channelNumber > kChannels || jobFinished)
        return false;
    const int index = channelNumber - 1;
    if (counter3 <= lastIndex() && imageAt(channels_[static_cast<std::size_t>(index)].position))
        startChannel(index);
    return false;
}

void CCFTPUpload::ResetInternetConnectionCheckTimer(std::int32_t)
{
    const auto window = activeFTPUploadWindow;
    if (window && window->TimerCheckInternetConnection)
        window->TimerCheckInternetConnection->Reset();
}
