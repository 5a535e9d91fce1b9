// What the row itself does: its background, its cancel button, and the
// job's own policy and signature when no main window can lend them or the
// storage refused the one it had.

#include "jobs/CCFTPUpload.h"

#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/MessageBox.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"
#include "common/ProjectPictures.h"
#include "common/ServicePaths.h"
#include "transfer/UploadSignature.h"

#include <algorithm>
#include <utility>

void CCFTPUpload::Event_Paint(framework::Graphics& g, const std::vector<framework::Rect>&)
{
    g.setForeColor(bgColor == 0 ? framework::Color::fromRgb(0xFFFFFF) : framework::Color::fromRgb(0xEDF3FE));
    g.FillRect(0, 0, Width(), Height());
}

void CCFTPUpload::CanvasCancel_Open()
{
    CanvasCancel_->setEnabled(true);
    CanvasCancel_->setVisible(true);
}

void CCFTPUpload::CanvasCancel_Paint(framework::Graphics& g, const std::vector<framework::Rect>&)
{
    if (CanvasCancel_->Visible())
        g.DrawPicture(closeButtonPicture(), 0, 0);
}

bool CCFTPUpload::CanvasCancel_MouseDown(int, int)
{
    // The question runs other events; the window may drop this job meanwhile.
    const auto keepAlive = self();
    if (!jobFinished
        && framework::MessageBox::Ask("Are you sure you want to cancel this upload?", framework::DialogIcon::Question)
               != framework::MessageBox::Answer::Yes)
        return false;
    const auto window = activeFTPUploadWindow;
    if (!window)
        return false;

    auto& jobs = window->groupCCFTPUpload;
    bool found = false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto& job = jobs[i];
        if (!job)
            continue;
        if (found) {
            job->setTop(job->Top() - job->Height());
            job->bgColor = job->bgColor == 0 ? 1 : 0;
            job->Refresh();
        } else if (job.get() == this) {
            setVisible(false);
            setTop(-500);
            at = i;
            found = true;
        }
    }
    if (!found)
        return false;

    // A cancelled job stops; its unregistered images stay in the queue file.
    const bool wasRunning = isInitialized && !jobFinished && !hasStopped();
    cancelJob();
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(at));
    if (jobs.empty()) {
        window->Close();
        return false;
    }
    // Its end would have started the next waiting job; the cancel does now.
    if (wasRunning)
        activateNextFolderUploadInQueue();
    return false;
}

void CCFTPUpload::Event_Open()
{
    ContainerControl::Event_Open();
    if (!activeUploadWindow && HTTPSocketSignature_)
        HTTPSocketSignature_->Post(ServicePaths::webUrl(ServicePaths::getSignature));
}

bool CCFTPUpload::parseSignatureReply(const std::string& content)
{
    const auto reply = UploadSignature::read(content);
    if (!reply)
        return false;
    signature = reply->signature;
    policy = reply->policy;
    channels_->setOwnPermit({policy, signature});
    return true;
}

void CCFTPUpload::askForPermit()
{
    // Asked after every refusal: a request still out may have been answered
    // before it. It gives way to the new one, and every channel refused so
    // far goes on with the answer.
    permitAsked_ = true;
    if (HTTPSocketSignature_)
        HTTPSocketSignature_->Post(ServicePaths::webUrl(ServicePaths::getSignature));
}

void CCFTPUpload::HTTPSocketSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string& content)
{
    if (!parseSignatureReply(content) || !std::exchange(permitAsked_, false))
        return;
    channels_->permitRenewed({policy, signature});
}

void CCFTPUpload::HTTPSocketDebugSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                        const std::string& content)
{
    parseSignatureReply(content);
}
