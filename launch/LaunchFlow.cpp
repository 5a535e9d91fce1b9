// The service's answer to the space request of a new upload, and the launch
// that follows a "true": one job for the chosen event and collection or image
// category, handed to the uploads window and started there; in the
// folder-name mode the image-category chain instead.

#include "launch/LaunchFlow.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/ScrollBar.h"
#include "framework/Slices.h"
#include "framework/Text.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "launch/LaunchRules.h"
#include "launch/LaunchSteps.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kPathColumn = 2;

enum class JobKind { Favourites, CollectionAndCategory, Plain };

void launchWith(WindowUpload& window, JobKind kind, std::vector<std::shared_ptr<framework::FolderItem>> files,
                const std::shared_ptr<CCFTPUpload>& early)
{
    if (window.PopupMenuEvents->ListIndex() == -1 || window.PopupMenuCollection->ListIndex() == -1)
        return;
    if (files.empty()) {
        framework::MessageBox::Show(launch::kNoValidFiles);
        return;
    }
    const auto job = launch::newJob(window, early);
    // A Favourites job uploads into the event's "Favourites".
    if (kind == JobKind::Favourites)
        job->favSelected = window.favColSelected;
    job->catId = window.finalCatId;
    job->collectionId = window.finalColId;
    // Rows store "&&" for "&"; the job shows the names themselves.
    job->eventName = framework::PopupMenu::shownText(window.PopupMenuEvents->Text());
    job->collectionName = framework::PopupMenu::shownText(window.PopupMenuCollection->Text());
    // The job's row names its image category, when one was chosen.
    if (window.finalCatId > 0)
        job->categoryName = framework::PopupMenu::shownText(window.PopupMenuGroup->Text());
    job->filesToUpload = std::move(files);
    // The queue file takes the job's lines while the window and the row are
    // made: the first posts wait for the lines, not for the window too.
    job->queueImagesAhead();
    launch::openUploadsWindow(window);
    // The job starts as soon as its row stands in the window: the row's
    // layout and paint and the window's resize run beside its first
    // requests, not before them.
    if (!launch::handOver(job, true))
        return;
    LaunchFlow::ResizeTheUploadWindow();
    if (activeFTPUploadWindow)
        activeFTPUploadWindow->Show();
    window.PopupMenuEvents->setListIndex(0);
    window.PopupMenuCollection->setListIndex(0);
}

// The images as they are now, checked in slices: one that has gone since the
// scan would stop its channel for good, so it is left out.
void launchJob(WindowUpload& window, JobKind kind)
{
    if (window.PopupMenuEvents->ListIndex() == -1 || window.PopupMenuCollection->ListIndex() == -1)
        return;
    // The first unique names go out now, while the images are checked and
    // the uploads window is made: none of that stands on their way.
    const auto early = launch::newJob(window);
    early->askNamesAhead(static_cast<int>(std::min<std::size_t>(CCFTPUpload::kChannels, window.imagesToImport.size())));
    auto paths = std::make_shared<std::vector<std::string>>(window.imagesToImport);
    auto files = std::make_shared<std::vector<std::shared_ptr<framework::FolderItem>>>();
    files->reserve(paths->size());
    // The rows the images were found from, for the folder each was chosen in.
    auto rows = std::make_shared<std::unordered_set<std::string>>();
    for (int row = 0; row < window.ListBoxPath->ListCount(); ++row)
        rows->insert(window.ListBoxPath->Cell(row, kPathColumn));
    const std::weak_ptr<WindowUpload> weak = std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    framework::inSlices(
        paths->size(),
        [paths, files, rows](std::size_t i) {
            framework::FolderItem::Status status;
            auto image = framework::folderItemFromPath((*paths)[i], status);
            if (image && status.exists && !status.directory) {
                image->setChosenFolder(launch::chosenFolderOf(*rows, (*paths)[i]));
                files->push_back(std::move(image));
            }
            framework::Application::YieldToNextThread();
        },
        [weak, kind, files, early] {
            if (const auto owner = weak.lock())
                launchWith(*owner, kind, std::move(*files), early);
        },
        launch::pressStillWanted(window));
}

} // namespace

namespace launch {

std::shared_ptr<WindowFTPUpload> openUploadsWindow(const WindowUpload& window)
{
    if (!activeFTPUploadWindow) {
        const auto uploads = framework::Window::create<WindowFTPUpload>();
        uploads->signature = window.signature;
        uploads->policy = window.policy;
    }
    return activeFTPUploadWindow;
}

std::shared_ptr<CCFTPUpload> newJob(const WindowUpload& window, std::shared_ptr<CCFTPUpload> early)
{
    auto job = early ? std::move(early) : std::make_shared<CCFTPUpload>();
    job->signature = window.signature;
    job->policy = window.policy;
    job->accountNo = window.accountNo;
    job->eventId = window.finaleventId;
    job->mainWindow = WindowUpload::forJobs();
    return job;
}

bool handOver(const std::shared_ptr<CCFTPUpload>& job, bool startAtOnce)
{
    const auto uploads = activeFTPUploadWindow;
    if (!uploads)
        return false;
    uploads->groupCCFTPUpload.push_back(job);
    if (startAtOnce)
        uploads->appendCCFTPUploadToWindow([job] { WindowFTPUpload::startHandedOver(*job); });
    else
        uploads->appendCCFTPUploadToWindow();
    return true;
}

} // namespace launch

LaunchFlow::LaunchFlow(WindowUpload& window)
    : window_(window)
{
}

void LaunchFlow::spaceTest_Error(int code)
{
    // Nothing was launched; a new press asks again.
    if (code == framework::HTTPSocket::ErrorTimedOut)
        framework::MessageBox::Show(ServicePaths::kNoAnswer);
}

void LaunchFlow::spaceTest_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                        const std::string& content)
{
    WindowUpload& window = window_;
    if (!framework::Equals(framework::Trim(content), launch::kSpaceAvailable)) {
        if (const std::string message = launch::refusalMessage(content, window.totalSizeToUpload); !message.empty())
            framework::MessageBox::Show(message);
        return;
    }

    if (window.finaleventId <= 0)
        return;
    if (window.finalColId == 0 && window.favColSelected)
        launchJob(window, JobKind::Favourites);
    else if (window.finalColId > 0 && window.finalCatId > 0 && !window.buildCatsfromFolder)
        launchJob(window, JobKind::CollectionAndCategory);
    else if (window.buildCatsfromFolder)
        launch::startFolderCategories(window);
    else
        launchJob(window, JobKind::Plain);
}

void LaunchFlow::ResizeTheUploadWindow()
{
    const auto uploads = activeFTPUploadWindow;
    if (!uploads)
        return;
    plugins::SmoothResizePack(uploads, 320, 96);
    uploads->ScrollBarUploads->setVisible(false);
}
