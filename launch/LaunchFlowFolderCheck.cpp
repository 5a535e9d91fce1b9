// The Upload button in the folder-name mode: every listed item must be a
// folder without sub-folders, of a name the service does not reserve, holding
// only JPEG and TIFF files within the size limit. Any fault refuses the whole
// upload; nothing is left out with a warning.

#include "mainwindow/WindowUpload.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "launch/LaunchRules.h"
#include "launch/LaunchSteps.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace {

// Column of the image list that holds a row's full path; folders are looked up from it.
constexpr int kPathColumn = 2;

// The two folder-name modes differ only in the names the service reserves and
// in the wording of three refusals.
struct FolderModeTexts {
    // Each mode reserves exactly two names, and the initialisers below are positional: the names
    // first, then the refusals in the order declared here.
    std::array<std::string_view, 2> reservedNames;
    const char* reservedName;
    const char* looseItem;
    const char* nestedFolder;
};

constexpr FolderModeTexts kCategoryMode{
    {"Unsorted", "Rejects"},
    "One or more Folder Names are Unsorted or Rejects which are reserved category names in Venmarch Plinthway. "
    "Please rename them and try again.",
    "You have selected to build image categories from folder names, however you dont have one or more images in "
    "Folders. Either remove those images or add them to folders and try again.",
    "You have selected to build image categories from folder names, however you have nested folders. Please delete "
    "nested folders and try again.",
};

constexpr FolderModeTexts kCollectionMode{
    {"All Images", "Favourites"},
    "One or more Folder Names are All Images or Favourites which are reserved collection names in Venmarch "
    "Plinthway. Please rename them and try again.",
    "You have selected to build collections from folder names, however you dont have one or more images in Folders. "
    "Either remove those images or add them to folders and try again.",
    "You have selected to build collections from folder names, however you have nested folders. Please delete nested "
    "folders and try again.",
};

// One match is enough. The same folder name can pass in one mode and be refused in the other:
// "Rejects" is reserved for image categories only.
bool isReserved(const FolderModeTexts& texts, const std::string& name)
{
    return std::any_of(texts.reservedNames.begin(), texts.reservedNames.end(),
                       [&](std::string_view reserved) { return framework::Equals(name, reserved); });
}

// What one pass over the rows found, beside the flags and lists kept in the window. It lives for a
// single press, so it needs no reset.
struct RowScan {
    bool reservedName = false;
    bool looseItem = false;
    bool nestedFolder = false;
};

// Tests the items directly inside one listed folder; false when it holds a folder.
bool scanFolderItems(WindowUpload& window, const framework::FolderItem& folder)
{
    const int count = folder.Count();
    // Items are numbered from 1, so the last one is count itself.
    for (int i = 1; i <= count; ++i) {
        const auto item = folder.Item(i);
        framework::Application::YieldToNextThread();
        // Links are passed over, as the folder's other jobs never follow one.
        if (!item || !item->Exists() || item->IsLink())
            continue;
        // The first sub-folder ends the scan, as it refuses the upload anyway. Items after it stay
        // untested, but faults already noted in the window remain and may decide which message
        // appears.
        if (item->Directory())
            return false;
        if (launch::isSkippedName(item->Name()))
            continue;
        // A file of exactly the limit passes. The tests are independent, so one file can land in
        // several lists: an oversized file of the wrong type is noted in both.
        if (item->Length() > launch::kMaxImageBytes)
            window.fileSizegreater.push_back(item->Name());
        if (!launch::isImageTypeName(launch::fileTypeName(*item)))
            window.invalidFormat.push_back(item->Name());
        // Only a flag is kept, since this refusal is a fixed text; the lists serve messages that
        // quote the names.
        if (launch::hasBadCharacter(*item))
            window.badCharFound = true;
        if (launch::hasLineBreak(*item))
            window.lineBreakFound = true;
        if (launch::hasWhiteSpaceAtEnd(*item))
            window.whiteSpaceAtNameEnd.push_back(item->Name());
    }
    return true;
}

// Sums the files directly inside the folder, in megabytes, passing over links and sub-folders.
double folderTotal(const framework::FolderItem& folder)
{
    double total = 0.0;
    const int count = folder.Count();
    for (int i = 1; i <= count; ++i) {
        const auto item = folder.Item(i);
        if (item && item->Exists() && !item->IsLink() && !item->Directory())
            total += launch::megabytes(item->Length());
        framework::Application::YieldToNextThread();
    }
    return total;
}

// The first fault in this order decides the message, whatever order they were found in: a bad file
// name in row 1 and a loose file in row 2 give kBadFileName. Null means none of these faults;
// faults whose message lists names are left to the caller.
const char* verdict(const WindowUpload& window, const FolderModeTexts& texts, const RowScan& scan)
{
    if (scan.reservedName)
        return texts.reservedName;
    if (window.badCharFoundInFolderName)
        return launch::kBadFolderName;
    if (window.badCharFound)
        return launch::kBadFileName;
    if (window.lineBreakFound)
        return launch::kLineBreakInName;
    if (scan.looseItem)
        return texts.looseItem;
    if (scan.nestedFolder)
        return texts.nestedFolder;
    return nullptr;
}

} // namespace

namespace launch {

// Collects faults over the rows first, then shows at most one refusal, and asks for space only
// when there is none. Every refusal empties FolderNames, so no folder list of a refused press is
// left behind.
void checkFolderNameUpload(WindowUpload& window)
{
    const FolderModeTexts& texts = window.buildCollectionsfromFolder ? kCollectionMode : kCategoryMode;

    // These fields live in the window and outlast a press, so an earlier press's faults would
    // refuse this one unless they were reset.
    window.totalSizeToUpload = 0;
    window.fileSizegreater.clear();
    window.invalidFormat.clear();
    window.badCharFound = false;
    window.imagesToImport.clear();
    window.badCharFoundInFolderName = false;
    window.lineBreakFound = false;
    window.whiteSpaceAtNameEnd.clear();
    // The folders that passed, by path, each once: the chain makes one image
    // category (or collection) and one job for each of them.
    window.FolderNames.clear();

    RowScan scan;
    for (int row = 0; row < window.ListBoxPath->ListCount(); ++row) {
        framework::Application::YieldToNextThread();
        const auto folder = framework::folderItemFromPath(window.ListBoxPath->Cell(row, kPathColumn));
        // A row whose item no longer exists is passed over without a refusal.
        if (!folder || !folder->Exists())
            continue;
        if (!folder->Directory()) {
            scan.looseItem = true;
            // One loose file settles the refusal, so the remaining rows are not read.
            break;
        }
        if (isReserved(texts, folder->Name())) {
            scan.reservedName = true;
            break;
        }
        // Rows A, B, A leave A and B: the repeat is skipped before its scan, so its files are not
        // noted twice either.
        const auto& seen = window.FolderNames;
        if (std::find(seen.begin(), seen.end(), folder->AbsolutePath()) != seen.end())
            continue;
        if (hasBadCharacter(*folder))
            window.badCharFoundInFolderName = true;
        // Folder and file names share this flag and one message, unlike bad characters, which have
        // a flag for each.
        if (hasLineBreak(*folder))
            window.lineBreakFound = true;
        if (!scanFolderItems(window, *folder))
            scan.nestedFolder = true;
        // The folder goes in even when its scan found a fault; the refusals below empty the list
        // again.
        window.FolderNames.push_back(folder->AbsolutePath());
    }

    if (const char* refusal = verdict(window, texts, scan)) {
        window.FolderNames.clear();
        framework::MessageBox::Show(refusal);
        return;
    }
    if (!window.whiteSpaceAtNameEnd.empty()) {
        window.FolderNames.clear();
        framework::MessageBox::Show(whiteSpaceRefusal(window.whiteSpaceAtNameEnd));
        return;
    }
    if (!window.fileSizegreater.empty() || !window.invalidFormat.empty()) {
        window.FolderNames.clear();
        // When both lists hold names, only the oversized files are shown; the wrong types come up
        // at a later press.
        framework::MessageBox::Show(!window.fileSizegreater.empty()
                                        ? messageWithNames(kFolderFilesTooLarge, window.fileSizegreater)
                                        : messageWithNames(kFolderFilesWrongType, window.invalidFormat));
        return;
    }

    // Sizes are read in a second pass, once every folder has passed. Folders of 120 and 30.5
    // megabytes ask for 150.5; one that can't be resolved adds nothing.
    double total = 0.0;
    for (const auto& path : window.FolderNames) {
        if (const auto folder = framework::folderItemFromPath(path))
            total += folderTotal(*folder);
    }
    // FolderNames must outlive this request: for image categories, the service's "true" starts the
    // chain from its first entry.
    requestSpace(window, total);
}

} // namespace launch
