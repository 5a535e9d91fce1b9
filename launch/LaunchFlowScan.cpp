// The Upload button: the tests of the choice, the scan of the listed files and
// folders, the warnings about what the upload leaves out, and the request that
// asks the service for room.

#include "launch/LaunchFlow.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Slices.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "launch/LaunchRules.h"
#include "launch/LaunchSteps.h"
#include "mainwindow/WindowUpload.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPathColumn = 2;

int rowTagOfSelection(const framework::PopupMenu& menu)
{
    return menu.RowTag(menu.ListIndex()).toInt();
}

void classify(WindowUpload& window, const framework::FolderItem& file, std::uint64_t length)
{
    if (length > launch::kMaxImageBytes)
        window.fileSizegreater.push_back(file.Name());
    else if (launch::isImageTypeName(launch::fileTypeName(file)))
        window.imagesToImport.push_back(file.AbsolutePath());
    else
        window.invalidFormat.push_back(file.Name());
    if (launch::hasBadCharacter(file))
        window.badCharFound = true;
    if (launch::hasLineBreak(file))
        window.lineBreakFound = true;
    if (launch::hasWhiteSpaceAtEnd(file))
        window.whiteSpaceAtNameEnd.push_back(file.Name());
}

// The scan of one item, given what one look at it found: its kind, and the
// length a file is classified by, are what that look saw.
void scanItem(WindowUpload& window, const framework::FolderItem& item, const framework::FolderItem::Status& status)
{
    if (!status.directory) {
        classify(window, item, status.length);
        return;
    }
    if (launch::hasBadCharacter(item))
        window.badCharFoundInFolderName = true;
    // Symbolic links are passed over: a link never leads the scan out of the
    // chosen folder, and a link to a parent cannot make it go round for ever.
    const int count = item.Count();
    for (int i = 1; i <= count; ++i) {
        if (const auto entry = item.Item(i)) {
            const auto look = entry->CurrentStatus();
            if (look.exists && !look.link && !launch::isSkippedName(entry->Name()))
                scanItem(window, *entry, look);
        }
        framework::Application::YieldToNextThread();
    }
}

void scanned(WindowUpload& window);

} // namespace

void LaunchFlow::traverseFolderForImages(const std::shared_ptr<framework::FolderItem>& item)
{
    if (item)
        scanItem(window_, *item, item->CurrentStatus());
}

void LaunchFlow::BevelButtonUpload_Action()
{
    WindowUpload& window = window_;
    if (!window.loggedIn) {
        framework::MessageBox::Show(launch::kPleaseLogin);
        return;
    }
    // A press replaces one still waiting for the service's answer, so that
    // two presses never launch two sets of jobs; a folder-name chain still
    // under way ends here, since the press is about to change its choice.
    window.spaceTest->Disconnect();
    ++window.uploadPress;
    window.uploadScanRunning = false;
    launch::endFolderChains(window);
    window.finalColId = 0;
    window.finaleventId = 0;
    window.favColSelected = false;
    window.buildCollectionsfromFolder = false;
    window.buildCatsfromFolder = false;
    if (window.ListBoxPath->ListCount() == 0) {
        framework::MessageBox::Show(launch::kListEmpty);
        return;
    }
    if (window.PopupMenuEvents->ListIndex() < 1) {
        framework::MessageBox::Show(launch::kNoEvent);
        return;
    }
    window.finaleventId = rowTagOfSelection(*window.PopupMenuEvents);
    if (framework::Equals(window.PopupMenuCollection->Text(), launch::kFavouritesRow))
        window.favColSelected = true;
    if (framework::Equals(window.PopupMenuGroup->Text(), launch::kBuildCategoriesRow))
        window.buildCatsfromFolder = true;
    window.finalColId = rowTagOfSelection(*window.PopupMenuCollection);
    window.finalCatId = rowTagOfSelection(*window.PopupMenuGroup);

    // Jobs sent without the storage policy and signature are refused image
    // after image; they are asked for again instead.
    if (window.policy.empty() || window.signature.empty()) {
        window.askForSignature();
        framework::MessageBox::Show(launch::kNoUploadPermission);
        return;
    }

    if (window.buildCollectionsfromFolder || window.buildCatsfromFolder) {
        launch::checkFolderNameUpload(window);
        return;
    }

    window.imagesToImport.clear();
    window.fileSizegreater.clear();
    window.invalidFormat.clear();
    window.totalSizeToUpload = 0;
    window.badCharFound = false;
    window.badCharFoundInFolderName = false;
    window.lineBreakFound = false;
    window.whiteSpaceAtNameEnd.clear();
    // Thousands of rows are checked in slices; the rest of the press follows
    // once they are.
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(window.ListBoxPath->ListCount()));
    for (int row = 0; row < window.ListBoxPath->ListCount(); ++row)
        rows.push_back(window.ListBoxPath->Cell(row, kPathColumn));
    window.uploadScanRunning = true;
    const std::weak_ptr<WindowUpload> weak = std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    const auto wanted = launch::pressStillWanted(window);
    const std::size_t count = rows.size();
    framework::inSlices(
        count,
        [weak, rows = std::move(rows)](std::size_t i) {
            if (const auto owner = weak.lock()) {
                framework::FolderItem::Status status;
                if (const auto item = framework::folderItemFromPath(rows[i], status))
                    scanItem(*owner, *item, status);
            }
            framework::Application::YieldToNextThread();
        },
        [weak] {
            if (const auto owner = weak.lock())
                scanned(*owner);
        },
        wanted);
}

namespace {

// The rest of a press in the plain mode, once every row is checked.
void scanned(WindowUpload& window)
{
    const auto wanted = launch::pressStillWanted(window);
    if (window.badCharFoundInFolderName || window.badCharFound || window.lineBreakFound) {
        window.uploadScanRunning = false;
        framework::MessageBox::Show(window.badCharFoundInFolderName ? launch::kBadFolderName
                                    : window.badCharFound         ? launch::kBadFileName
                                                                  : launch::kLineBreakInName);
        return;
    }
    if (!window.whiteSpaceAtNameEnd.empty()) {
        window.uploadScanRunning = false;
        framework::MessageBox::Show(launch::whiteSpaceRefusal(window.whiteSpaceAtNameEnd));
        return;
    }
    if (!window.fileSizegreater.empty())
        framework::MessageBox::Show(launch::messageWithNames(launch::kIgnoredTooLarge, window.fileSizegreater));
    if (!window.invalidFormat.empty())
        framework::MessageBox::Show(launch::messageWithNames(launch::kIgnoredWrongType, window.invalidFormat));
    // The messages run other events: a press meanwhile starts afresh.
    if (!wanted())
        return;
    if (window.imagesToImport.empty()) {
        window.uploadScanRunning = false;
        framework::MessageBox::Show(launch::kNoValidFiles);
        return;
    }

    auto total = std::make_shared<double>(0.0);
    const std::weak_ptr<WindowUpload> weak =
        std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    framework::inSlices(
        window.imagesToImport.size(),
        [weak, total](std::size_t i) {
            const auto owner = weak.lock();
            if (!owner || i >= owner->imagesToImport.size())
                return;
            framework::FolderItem::Status image;
            if (framework::folderItemFromPath(owner->imagesToImport[i], image) && image.exists && !image.directory)
                *total += launch::megabytes(image.length);
            framework::Application::YieldToNextThread();
        },
        [weak, total] {
            if (const auto owner = weak.lock()) {
                owner->uploadScanRunning = false;
                launch::requestSpace(*owner, *total);
            }
        },
        wanted);
}

} // namespace

namespace launch {

std::function<bool()> pressStillWanted(WindowUpload& window)
{
    const std::weak_ptr<WindowUpload> weak = std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    const std::uint64_t press = window.uploadPress;
    return [weak, press] {
        const auto owner = weak.lock();
        return owner && owner->isOpen() && owner->uploadPress == press;
    };
}

void requestSpace(WindowUpload& window, double totalMB)
{
    window.totalSizeToUpload = totalMB;
    if (!window.accountNo.empty() && window.TextFieldAcctNo->Text() != window.accountNo)
        window.TextFieldAcctNo->setText(window.accountNo);
    if (totalMB == 0) {
        framework::MessageBox::Show(kSizeUnknown);
        return;
    }
    window.spaceTest->Post(ServicePaths::webUrl(std::string(ServicePaths::photographerAjax) + "?flag="
                                              + std::string(kCheckDataUsageFlag) + "&upload_size="
                                              + plugins::EncodeURLComponent(framework::Str(totalMB))
                                              + "&pg_id=" + plugins::EncodeURLComponent(window.accountNo)));
}

} // namespace launch
