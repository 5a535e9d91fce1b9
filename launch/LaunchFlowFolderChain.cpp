// The folder-name chains: one image category (or collection) is created per
// listed folder, one request after another, and each folder becomes one job
// that waits in the uploads window; the end of the chain starts the waiting
// jobs. Also the reply of the main window's inline collection form, which
// shares the collection reply with the collection chain.

#include "launch/LaunchFlow.h"

#include "framework/Application.h"
#include "framework/BevelButton.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/ScrollBar.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "launch/LaunchRules.h"
#include "launch/LaunchSteps.h"
#include "mainwindow/WindowUpload.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "common/CanvasRadioButton.h"
#include "common/OpenWindows.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int kNameColumn = 1;
constexpr int kPathColumn = 2;

// The image-category chain and its collection twin differ only in these.
struct FolderChain {
    bool WindowUpload::*mode;
    std::string WindowUpload::*currentName;
    std::int32_t WindowUpload::*counter;
    std::int32_t WindowUpload::*finalId;
    std::shared_ptr<framework::HTTPSocket> WindowUpload::*client;
    std::string_view path;
    const char* notCreated;
    bool categories;
};

const FolderChain kCategoryChain{
    .mode = &WindowUpload::buildCatsfromFolder,
    .currentName = &WindowUpload::buildCategoryName,
    .counter = &WindowUpload::catCounter,
    .finalId = &WindowUpload::finalCatId,
    .client = &WindowUpload::HTTPSocketAddCat,
    .path = ServicePaths::createNewCat,
    .notCreated = launch::kCategoryNotCreated,
    .categories = true,
};

const FolderChain kCollectionChain{
    .mode = &WindowUpload::buildCollectionsfromFolder,
    .currentName = &WindowUpload::buildCollectionName,
    .counter = &WindowUpload::colCounter,
    .finalId = &WindowUpload::finalColId,
    .client = &WindowUpload::HTTPSocketAddCol,
    .path = ServicePaths::createNewCol,
    .notCreated = launch::kCollectionNotCreated,
    .categories = false,
};

// The collection chain starts at most this many jobs at once when many
// folders are listed; the uploads window starts the rest as jobs complete.
constexpr std::size_t kCollectionJobsStartedAtOnce = 5;
constexpr std::size_t kManyFolders = 6;

// Counts the chains started and ended early, so that a reply handler that let
// events run can tell whether its chain is still the one under way.
std::uint64_t chainsStarted = 0;

std::string folderName(const std::string& path)
{
    return framework::FolderItem(path).Name();
}

void requestCreation(WindowUpload& window, const FolderChain& chain)
{
    (window.*chain.client)
        ->Post(ServicePaths::webUrl(std::string(chain.path) + "?col_name="
                                  + plugins::EncodeURLComponent(window.*chain.currentName) + "&event_id="
                                  + plugins::EncodeURLComponent(framework::Str(window.finaleventId))));
}

// The images directly inside the folder, in its order; desktop helper files,
// links and anything that is no file are left out.
std::vector<std::shared_ptr<framework::FolderItem>> folderImages(const std::string& path)
{
    std::vector<std::shared_ptr<framework::FolderItem>> files;
    const auto folder = framework::folderItemFromPath(path);
    if (!folder || !folder->Exists() || !folder->Directory())
        return files;
    const int count = folder->Count();
    for (int i = 1; i <= count; ++i) {
        auto item = folder->Item(i);
        if (item && item->Exists() && !item->IsLink() && !item->Directory() && !launch::isSkippedName(item->Name())) {
            // The listed folder itself must still be the one scanned, not a link.
            item->setChosenFolder(launch::folderOfRow(path));
            files.push_back(std::move(item));
        }
        framework::Application::YieldToNextThread();
    }
    return files;
}

// Queues the folder's job in the uploads window without starting it; a folder
// without images gets its image category but no job, which could never finish
// and would hold up the jobs queued behind it.
void queueFolderJob(WindowUpload& window, const FolderChain& chain, const std::string& path, std::int32_t id)
{
    auto files = folderImages(path);
    if (files.empty())
        return;
    launch::openUploadsWindow(window);
    const auto job = launch::newJob(window);
    job->eventName = framework::PopupMenu::shownText(window.PopupMenuEvents->Text());
    // The job keeps the mode it was made in, whatever the main window's
    // choice becomes while it runs.
    if (chain.categories) {
        job->catId = id;
        job->categoryName = folderName(path);
        job->buildCatsFromFolders = true;
    } else {
        job->collectionId = id;
        job->collectionName = folderName(path);
        job->buildCollectionFromFolders = true;
    }
    job->filesToUpload = std::move(files);
    if (launch::handOver(job) && activeFTPUploadWindow)
        activeFTPUploadWindow->Show();
}

void startWaitingJobs(const WindowUpload& window, const FolderChain& chain)
{
    const auto uploads = activeFTPUploadWindow;
    if (!uploads)
        return;
    uploads->ScrollBarUploads->setEnabled(true);
    const auto jobs = uploads->groupCCFTPUpload;
    if (chain.categories) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!jobs[i]->isInitialized) {
                jobs[i]->initialize();
                jobs[i]->enableAndDisableTimeoutCheckTimers(static_cast<std::int32_t>(i), "Enable");
                return;
            }
        }
        return;
    }
    const std::size_t limit =
        window.FolderNames.size() >= kManyFolders ? kCollectionJobsStartedAtOnce : jobs.size();
    std::size_t started = 0;
    for (const auto& job : jobs) {
        if (started == limit)
            break;
        if (!job->isInitialized) {
            job->initialize();
            ++started;
        }
        framework::Application::YieldToNextThread();
    }
}

bool isRunning(const WindowUpload& window, const FolderChain& chain)
{
    return !(window.*chain.currentName).empty();
}

// Ends the chain, also one that ends early: the jobs it queued start, since
// nothing else might ever start them and they are in no upload queue yet.
void endChain(WindowUpload& window, const FolderChain& chain)
{
    startWaitingJobs(window, chain);
    window.*chain.currentName = "";
    window.*chain.counter = 0;
    window.FolderNames.clear();
}

void chainReply(WindowUpload& window, const FolderChain& chain, const std::string& reply)
{
    if (reply.empty())
        return;
    const auto id = launch::createdId(reply);
    if (framework::Contains(reply, "Error") || !id) {
        framework::MessageBox::Show(chain.notCreated);
        if (isRunning(window, chain))
            endChain(window, chain);
        return;
    }
    if (!(window.*chain.mode))
        return;
    const std::int32_t counter = window.*chain.counter;
    if (counter < 0 || static_cast<std::size_t>(counter) >= window.FolderNames.size())
        return;
    const std::uint64_t run = chainsStarted;
    const std::string path = window.FolderNames[static_cast<std::size_t>(counter)];

    for (int row = 0; row < window.ListBoxPath->ListCount(); ++row) {
        if (window.ListBoxPath->Cell(row, kPathColumn) == path)
            window.ListBoxPath->setCellTag(row, kNameColumn, framework::Variant(*id));
        framework::Application::YieldToNextThread();
    }
    if (window.PopupMenuEvents->ListIndex() == -1)
        return;
    window.*chain.finalId = *id;
    queueFolderJob(window, chain, path, *id);
    // Listing the row lets other events run; a press of Upload meanwhile has
    // ended this chain.
    if (run != chainsStarted)
        return;

    const std::int32_t next = counter + 1;
    window.*chain.counter = next;
    if (static_cast<std::size_t>(next) < window.FolderNames.size()) {
        if (window.PopupMenuEvents->ListIndex() == -1)
            return;
        window.*chain.currentName = folderName(window.FolderNames[static_cast<std::size_t>(next)]);
        requestCreation(window, chain);
        return;
    }

    endChain(window, chain);
    if (activeFTPUploadWindow) {
        window.PopupMenuEvents->setListIndex(0);
        if (chain.categories)
            window.PopupMenuGroup->setListIndex(2);
        else
            window.PopupMenuCollection->setListIndex(0);
    }
}

} // namespace

namespace launch {

void endFolderChains(WindowUpload& window)
{
    ++chainsStarted;
    for (const FolderChain* chain : {&kCategoryChain, &kCollectionChain}) {
        if (isRunning(window, *chain)) {
            (window.*chain->client)->Disconnect();
            endChain(window, *chain);
        }
    }
}

void startFolderCategories(WindowUpload& window)
{
    if (window.PopupMenuEvents->ListIndex() == -1 || window.FolderNames.empty())
        return;
    ++chainsStarted;
    window.catCounter = 0;
    window.buildCategoryName = folderName(window.FolderNames.front());
    requestCreation(window, kCategoryChain);
}

} // namespace launch

void LaunchFlow::HTTPSocketAddCat_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                               const std::string& content)
{
    if (!content.empty())
        AddCategoryUpload(framework::Trim(content));
}

void LaunchFlow::AddCategoryUpload(const std::string& reply)
{
    chainReply(window_, kCategoryChain, reply);
}

void LaunchFlow::AddCollectionUpload(const std::string& reply)
{
    WindowUpload& window = window_;
    if (window.buildCollectionsfromFolder) {
        chainReply(window, kCollectionChain, reply);
        return;
    }
    if (reply.empty())
        return;
    const auto id = launch::createdId(reply);
    if (framework::Contains(reply, "Error") || !id) {
        framework::MessageBox::Show(launch::kCollectionNotCreated);
        return;
    }

    window.PopupMenuCollection->AddRow(framework::ReplaceAll(window.TextFieldCollectionName->Text(), "&", "&&"));
    window.PopupMenuCollection->setRowTag(window.PopupMenuCollection->ListCount() - 1, framework::Variant(*id));
    window.TextFieldCollectionName->setText("");
    window.TextFieldCollectionName->setEnabled(false);
    window.BevelButtonAddCollection->setEnabled(false);
    window.RadioButtonNewCollection->Value = false;
    window.RadioButtonNewCollection->buildBuffer();
    window.RadioButtonBuildCollection->Value = false;
    window.RadioButtonBuildCollection->buildBuffer();
    window.RadioButtonSelectCollection->Value = true;
    window.RadioButtonSelectCollection->buildBuffer();
    window.PopupMenuCollection->setEnabled(true);
    window.PopupMenuCollection->setListIndex(window.PopupMenuCollection->ListCount() - 1);
}
