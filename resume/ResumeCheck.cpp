// The start of the resume check after a login, and its rewrites of the
// upload queue file.

#include "resume/ResumeCheck.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/MessageDialog.h"
#include "framework/ProgressWheel.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "jobs/UploadQueueFile.h"
#include "mainwindow/WindowUpload.h"
#include "resume/QueueLine.h"
#include "resume/ResumeCheckState.h"
#include "resume/ResumeSteps.h"
#include "resume/WindowProgress.h"
#include "common/OpenWindows.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kResumeQuestion =
    "It seems there are some incomplete jobs in the queue. Would you like to begin upload now? (Please note that if "
    "the associated event or collection/category is deleted from Venmarch Plinthway, the files will be removed from "
    "the upload queue.)";
constexpr const char* kMissingFilesQuestion =
    "There are some files in the upload queue which could not be located for upload. Do you wish to delete them from "
    "the upload queue? (Maximum 5 shown below)";
// A queued file that is there but that the scan would not take now (another
// type, too large, a link or no plain file): it was found, so it has words of
// its own.
constexpr const char* kNotImagesQuestion =
    "There are some files in the upload queue which are no longer images that can be uploaded (a JPEG or TIFF file "
    "of at most 28MB, not a link). Do you wish to delete them from the upload queue? (Maximum 5 shown below)";
constexpr const char* kChecking = "Checking Plinthway, Please wait...";
constexpr const char* kQueueNotUpdated = "The upload queue could not be updated; it is unchanged. ";
constexpr std::size_t kMissingFilesShown = 5;

bool askYesNo(const std::string& message)
{
    framework::MessageDialog dialog;
    dialog.Icon = framework::DialogIcon::Caution;
    dialog.Message = message;
    dialog.ActionButton.Caption = "Yes";
    dialog.ActionButton.Default = true;
    dialog.AlternateActionButton.Caption = "No";
    dialog.AlternateActionButton.Visible = true;
    dialog.CancelButton.Visible = false;
    return dialog.ShowModal() == &dialog.ActionButton;
}

std::string filesQuestion(const char* question, const std::vector<std::string>& files)
{
    const std::size_t shown = std::min(files.size(), kMissingFilesShown);
    const std::vector<std::string> paths(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(shown));
    return question + framework::EndOfLine() + framework::EndOfLine() + framework::Join(paths, framework::EndOfLine());
}

// Whether the path names something there that is not a folder: a file the
// scan's rules no longer take, where it is no image.
bool namesFile(const std::string& path)
{
    framework::FolderItem::Status status;
    return !path.empty() && framework::folderItemFromPath(path, status) && status.exists && !status.directory;
}

void showProgressWindow()
{
    auto window = activeProgressWindow;
    const bool reused = window != nullptr;
    if (!reused)
        window = framework::Window::create<WindowProgress>();
    window->ProgressWheel1->setEnabled(true);
    window->ProgressWheel1->setVisible(true);
    window->LabelStatus->setText(kChecking);
    if (!reused)
        window->Show();
}

} // namespace

namespace {

// Forgets whatever an earlier check gathered or still waits for; its walks
// end where they stand.
void resetCheck(WindowUpload& window)
{
    ++window.resumeRun;
    window.resumeWalkRunning = false;
    resume::clearResumeLists(window);
    resume::checkState(window) = {};
    // A reply still to come from an earlier check must not act on this one.
    for (const auto* client : {&window.HTTPSocketEventName, &window.HTTPSocketColName, &window.HTTPSocketCatName,
                               &window.spaceTestResume, &window.HTTPSocketColName1, &window.HTTPSocketCatName1,
                               &window.HTTPSocketEventFavName, &window.HTTPSocketEventAllName})
        if (*client)
            (*client)->Disconnect();
}

// What one queue line adds to the check's lists, walking from the last line.
void noteLine(WindowUpload& window, const std::string& text)
{
    const QueueLine line = QueueLine::read(text);
    if (!line.usable)
        return;
    if (!line.existingImage()) {
        // As queued: a path with white space at an end is not the trimmed
        // path's file, whose own lines stay.
        if (line.queuedPath == line.imagePath && namesFile(line.imagePath))
            resume::checkState(window).notImages.push_back(line.queuedPath);
        else
            window.missingFiles.push_back(line.queuedPath);
        return;
    }
    if (line.hasEventValue)
        resume::addOnce(window.eventIdArray, line.eventId);
    if (!line.hasSecondValue)
        return;
    const std::string second = framework::Trim(line.secondValue);
    const bool builtIn = second == "-1" || second == "-2";
    if (line.isCategory) {
        if (!builtIn)
            resume::addOnce(window.catIdArray, line.secondId);
    } else if (second == "-1") {
        resume::addOnce(window.eventIdsNotColsFav, line.eventId);
    } else if (second == "-2") {
        resume::addOnce(window.eventIdsNotColsAll, line.eventId);
    } else {
        resume::addOnce(window.colIdArray, line.secondId);
    }
}

// Offers to drop the lines of `paths`; false when the check has ended or
// been replaced meanwhile.
bool offerToDrop(ResumeCheck& check, WindowUpload& window, const char* question, const std::vector<std::string>& paths)
{
    const std::uint64_t run = window.resumeRun;
    if (paths.empty())
        return true;
    if (askYesNo(filesQuestion(question, paths))) {
        // Paths compare exactly: on this system two paths that differ in
        // letter case name two files, and one of them may well exist.
        const std::set<std::string> offered(paths.begin(), paths.end());
        resume::dropLines(window, [&offered](const std::string& text) {
            const QueueLine line = QueueLine::read(text);
            return line.usable && offered.count(line.queuedPath) > 0;
        });
        check.UpdateFile();
    }
    return window.isOpen() && window.resumeRun == run;
}

// Once every line is looked at: the offers to drop what could not be found
// and what is no longer an image, then the first look-up.
void linesNoted(ResumeCheck& check, WindowUpload& window)
{
    if (!offerToDrop(check, window, kMissingFilesQuestion, window.missingFiles)
        || !offerToDrop(check, window, kNotImagesQuestion, resume::checkState(window).notImages))
        return;

    if (window.eventIdArray.empty())
        return;

    showProgressWindow();
    window.tempEventCounter = 0;
    window.HTTPSocketEventName->Post(resume::eventNameUrl(window.eventIdArray[0]));
}

} // namespace

ResumeCheck::ResumeCheck(WindowUpload& window)
    : window_(window)
{
}

void ResumeCheck::DetectIncompleteUploads()
{
    WindowUpload& window = window_;
    // Without a Documents folder the state is left as it is.
    if (!UploadQueueFile::folder())
        return;

    resetCheck(window);
    const std::uint64_t run = window.resumeRun;

    // The lines exactly as the file holds them, so that a drop takes out
    // the very line it names; removals still on their way to the disk first.
    window.tempStrAr = UploadQueueFile::lines();
    if (window.tempStrAr.empty())
        return;

    // Other events run while a question waits; the window may close, or
    // another check begin, meanwhile.
    if (!askYesNo(kResumeQuestion) || !window.isOpen() || window.resumeRun != run)
        return;

    // Thousands of lines, each a look at the disk: they are read in slices.
    // A walk goes on only while its window is there, and with it this part.
    resume::walkLines(
        window, std::vector<std::string>(window.tempStrAr.rbegin(), window.tempStrAr.rend()),
        [this](const std::string& text) { noteLine(window_, text); },
        [this](WindowUpload& owner) { linesNoted(*this, owner); });
}

void ResumeCheck::endResumeCheck()
{
    resetCheck(window_);
    resume::closeProgressWindow();
}

void ResumeCheck::UpdateFile()
{
    WindowUpload& window = window_;
    auto& dropped = resume::checkState(window).droppedLines;
    if (dropped.empty())
        return;
    window.updatingFile = true;
    const auto result = UploadQueueFile::removeLines(dropped);
    window.updatingFile = false;
    if (result.status != UploadQueueFile::Result::Status::Failed) {
        // Written, or no queue to take lines out of.
        dropped.clear();
        return;
    }
    // The lines stay noted, so the next rewrite of this check takes them out.
    framework::MessageBox::Show(kQueueNotUpdated + result.message);
}
