// The Upload button: the tests of the choice, the scan of the listed files and
// folders, the warnings about what the upload leaves out, and the request that
// asks the service for room.

#include "mainwindow/WindowUpload.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "launch/LaunchRules.h"
#include "launch/LaunchSteps.h"
#include "shell/ServicePaths.h"

namespace {

// The list column whose cell holds the path that the scan turns back into a file or folder.
constexpr int kPathColumn = 2;

// Reads the id stored as the tag of the selected row; the row's text plays no part in it.
int rowTagOfSelection(const framework::PopupMenu& menu)
{
    return menu.RowTag(menu.ListIndex()).toInt();
}

// Puts a file into exactly one of three lists. Size is tested first, so an oversized file of the
// wrong type is reported only as too large, and a file of exactly kMaxImageBytes still passes.
// Accepted files are kept by full path because they are opened again later; the others by name,
// for the warnings.
void classify(WindowUpload& window, const framework::FolderItem& file)
{
    if (file.Length() > launch::kMaxImageBytes)
        window.fileSizegreater.push_back(file.Name());
    else if (launch::isImageTypeName(launch::fileTypeName(file)))
        window.imagesToImport.push_back(file.AbsolutePath());
    else
        window.invalidFormat.push_back(file.Name());
    // The two name tests apply to files in all three lists, so even a file that would be left out
    // for its size or type can stop the upload.
    if (launch::hasBadCharacter(file))
        window.badCharFound = true;
    if (launch::hasLineBreak(file))
        window.lineBreakFound = true;
}

} // namespace

// Walks depth first and only appends to the window's lists and raises its flags, so the caller
// must clear them before the first item. A null item is ignored. A subfolder's own name is tested
// when the recursive call reaches it.
void WindowUpload::traverseFolderForImages(const std::shared_ptr<framework::FolderItem>& item)
{
    if (!item)
        return;
    if (!item->Directory()) {
        classify(*this, *item);
        return;
    }
    if (launch::hasBadCharacter(*item))
        badCharFoundInFolderName = true;
    // Symbolic links are passed over: a link never leads the scan out of the
    // chosen folder, and a link to a parent cannot make it go round for ever.
    const int count = item->Count();
    // Item counts from 1, so a folder of three entries is read as 1, 2 and 3. The count is taken
    // once, before the loop, and the folder may change while other threads run; hence the tests
    // for a null or vanished entry.
    for (int i = 1; i <= count; ++i) {
        const auto entry = item->Item(i);
        if (entry && entry->Exists() && !entry->IsLink() && !launch::isSkippedName(entry->Name())) {
            if (entry->Directory())
                traverseFolderForImages(entry);
            else
                classify(*this, *entry);
        }
        framework::Application::YieldToNextThread();
    }
}

// Runs in a fixed order: login, reset of the last choice, tests of the list and the event, then
// either the folder-name route or the scan, its warnings, and the request for space. Each refusal
// shows one message and ends the press.
void WindowUpload::BevelButtonUpload_Action()
{
    if (!loggedIn) {
        framework::MessageBox::Show(launch::kPleaseLogin);
        return;
    }
    // A press replaces one still waiting for the service's answer, so that
    // two presses never launch two sets of jobs; a folder-name chain still
    // under way ends here, since the press is about to change its choice.
    spaceTest->Disconnect();
    launch::endFolderChains(*this);
    // The choice is reset before the tests below, so a press that is refused does not leave the
    // ids of an earlier one for MainWindowForJobs::choice to report.
    finalColId = 0;
    finaleventId = 0;
    favColSelected = false;
    buildCollectionsfromFolder = false;
    buildCatsfromFolder = false;
    if (ListBoxPath->ListCount() == 0) {
        framework::MessageBox::Show(launch::kListEmpty);
        return;
    }
    // Row 0 is not an event, so the first row that counts is row 1.
    if (PopupMenuEvents->ListIndex() < 1) {
        framework::MessageBox::Show(launch::kNoEvent);
        return;
    }
    finaleventId = rowTagOfSelection(*PopupMenuEvents);
    // This row, like the build-categories row below, is recognised by its text, not its tag, so
    // the wording in the menu and in the constant must stay equal.
    if (framework::Equals(PopupMenuCollection->Text(), launch::kFavouritesRow))
        favColSelected = true;
    if (framework::Equals(PopupMenuGroup->Text(), launch::kBuildCategoriesRow))
        buildCatsfromFolder = true;
    finalColId = rowTagOfSelection(*PopupMenuCollection);
    finalCatId = rowTagOfSelection(*PopupMenuGroup);

    // Uploads by folder name take their own route and leave before the scan, so the lists and
    // flags below keep their earlier contents.
    if (buildCollectionsfromFolder || buildCatsfromFolder) {
        launch::checkFolderNameUpload(*this);
        return;
    }

    // The scan only appends, so without this reset a second press would add every image again and
    // a bad name found once would block all later presses.
    imagesToImport.clear();
    fileSizegreater.clear();
    invalidFormat.clear();
    totalSizeToUpload = 0;
    badCharFound = false;
    badCharFoundInFolderName = false;
    lineBreakFound = false;
    for (int row = 0; row < ListBoxPath->ListCount(); ++row) {
        traverseFolderForImages(framework::folderItemFromPath(ListBoxPath->Cell(row, kPathColumn)));
        framework::Application::YieldToNextThread();
    }

    // The three name faults stop the press, and only the first one found in this order is shown.
    if (badCharFoundInFolderName) {
        framework::MessageBox::Show(launch::kBadFolderName);
        return;
    }
    if (badCharFound) {
        framework::MessageBox::Show(launch::kBadFileName);
        return;
    }
    if (lineBreakFound) {
        framework::MessageBox::Show(launch::kLineBreakInName);
        return;
    }
    // Unlike the name faults, these two warnings only tell what is left out; the press goes on
    // with the accepted files.
    if (!fileSizegreater.empty())
        framework::MessageBox::Show(launch::messageWithNames(launch::kIgnoredTooLarge, fileSizegreater));
    if (!invalidFormat.empty())
        framework::MessageBox::Show(launch::messageWithNames(launch::kIgnoredWrongType, invalidFormat));
    // Tested after the warnings, so the user has already been told why nothing is left.
    if (imagesToImport.empty()) {
        framework::MessageBox::Show(launch::kNoValidFiles);
        return;
    }

    // The scan kept only paths, so the sizes are read from the files again. One that has vanished
    // since adds nothing to the total.
    double total = 0.0;
    for (const auto& path : imagesToImport) {
        const auto image = framework::folderItemFromPath(path);
        if (image && image->Exists() && !image->Directory())
            total += launch::megabytes(image->Length());
        framework::Application::YieldToNextThread();
    }
    launch::requestSpace(*this, total);
}

namespace launch {

// Stores the total in the window before posting, because the answer arrives later, in another
// handler.
void requestSpace(WindowUpload& window, double totalMB)
{
    window.totalSizeToUpload = totalMB;
    // An empty account number never overwrites the field, and an equal one is not written again.
    if (!window.accountNo.empty() && window.TextFieldAcctNo->Text() != window.accountNo)
        window.TextFieldAcctNo->setText(window.accountNo);
    // The exact comparison works because the total starts at 0.0 and stays there when no size was
    // added. Nothing is posted in that case.
    if (totalMB == 0) {
        framework::MessageBox::Show(kSizeUnknown);
        return;
    }
    // The parameters travel in the query, with the number and the account encoded: a total of 12.5
    // is sent as upload_size=12.5.
    window.spaceTest->Post(ServicePaths::webUrl(std::string(ServicePaths::photographerAjax) + "?flag="
                                              + std::string(kCheckDataUsageFlag) + "&upload_size="
                                              + framework::EncodeURLComponent(framework::Str(totalMB))
                                              + "&pg_id=" + framework::EncodeURLComponent(window.accountNo)));
}

} // namespace launch
