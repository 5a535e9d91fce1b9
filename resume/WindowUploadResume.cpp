// The start of the resume check after a login, and its rewrites of the
// upload queue file.

#include "mainwindow/WindowUpload.h"

#include "framework/AtomicRewrite.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/MessageDialog.h"
#include "framework/ProgressWheel.h"
#include "framework/RewriteQueue.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "framework/Window.h"
#include "resume/QueueLine.h"
#include "resume/ResumeCheckState.h"
#include "resume/ResumeSteps.h"
#include "resume/WindowProgress.h"
#include "shell/OpenWindows.h"
#include "shell/QueueFiles.h"

#include <algorithm>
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
constexpr const char* kChecking = "Checking Plinthway, Please wait...";
constexpr const char* kQueueNotUpdated = "The upload queue could not be updated; it is unchanged. ";
// Limits only the paths listed in the question. With 8 missing files it shows 5, but a Yes drops
// the lines of all 8.
constexpr std::size_t kMissingFilesShown = 5;

// Compares the address ShowModal returns with the dialog's own action button, so any other result
// counts as No.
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

std::string missingFilesQuestion(const std::vector<std::string>& missingFiles)
{
    // Keeps the end of the range inside the vector when fewer than five files are missing.
    const std::size_t shown = std::min(missingFiles.size(), kMissingFilesShown);
    const std::vector<std::string> paths(missingFiles.begin(), missingFiles.begin() + static_cast<std::ptrdiff_t>(shown));
    return kMissingFilesQuestion + framework::EndOfLine() + framework::EndOfLine()
           + framework::Join(paths, framework::EndOfLine());
}

void showProgressWindow()
{
    // This copy of the shared pointer keeps the window alive through the calls below, even if its
    // close event clears the global one.
    auto window = activeProgressWindow;
    const bool reused = window != nullptr;
    if (!reused)
        window = framework::Window::create<WindowProgress>();
    // The controls are used before Show, which relies on create having built them already. A
    // reused window gets the same settings again but is not shown a second time.
    window->ProgressWheel1->setEnabled(true);
    window->ProgressWheel1->setVisible(true);
    window->LabelStatus->setText(kChecking);
    if (!reused)
        window->Show();
}

// Each dropped line takes the last equal line of the file with it. Lines
// compare exactly but for blanks at their ends, which the check's reading of
// the file trims from its first and last line.
std::string withoutLines(const std::string& current, const std::vector<std::string>& dropped)
{
    std::vector<std::string> lines = framework::SplitLines(current);
    for (const std::string& gone : dropped) {
        const std::string key = framework::Trim(gone);
        // Searches from the end, so for the lines A, B, A and one dropped A the result is A, B.
        // Dropping both copies takes two entries in the list.
        const auto it = std::find_if(lines.rbegin(), lines.rend(),
                                     [&key](const std::string& line) { return framework::Trim(line) == key; });
        // A line that is no longer in the file is passed over. The base of a reverse iterator lies
        // one past its element, so the iterator is advanced first to make erase hit the matching
        // line itself.
        if (it != lines.rend())
            lines.erase(std::next(it).base());
    }
    return framework::JoinLines(lines);
}

} // namespace

// Resets what an earlier check left, reads the queue into tempStrAr and, after a Yes, sorts the
// ids of the lines into one list per kind. It then offers to drop lines whose image is missing and
// ends by posting the request for the first event's name.
void WindowUpload::DetectIncompleteUploads()
{
    const auto documents = framework::StandardFolder::Documents();
    if (!documents)
        return;
    const auto folder = QueueFiles::workingFolder();

    resume::clearResumeLists(*this);
    // A fresh state also forgets dropped lines that an earlier check noted but could not write. It
    // comes before the returns below, so they leave no old state behind.
    resume::checkState(*this) = {};
    // A reply still to come from an earlier check must not act on this one.
    for (const auto* client : {&HTTPSocketEventName, &HTTPSocketColName, &HTTPSocketCatName, &spaceTestResume,
                               &HTTPSocketColName1, &HTTPSocketCatName1, &HTTPSocketEventFavName,
                               &HTTPSocketEventAllName})
        if (*client)
            (*client)->Disconnect();

    if (!folder || !folder->Exists() || !folder->Directory())
        return;
    // Removals of the jobs still on their way to the disk come first.
    framework::RewriteQueue::waitUntilWritten();
    const auto queue = folder->Child(QueueFiles::queueName);
    if (!queue || !queue->Exists() || queue->Directory())
        return;

    std::string text;
    if (const auto stream = queue->OpenAsTextFile()) {
        text = framework::Trim(stream->ReadAll());
        stream->Close();
    }
    // Kept in a member because the second pass goes through these lines again to gather the images
    // of its jobs.
    tempStrAr = framework::SplitLines(text);
    if (tempStrAr.empty())
        return;

    // Other events run while a question waits; the window may close meanwhile.
    if (!askYesNo(kResumeQuestion) || !isOpen())
        return;

    // Reads from the last line to the first, so missingFiles starts with the path nearest the end
    // of the queue, and those are the paths the question shows.
    for (auto it = tempStrAr.rbegin(); it != tempStrAr.rend(); ++it) {
        const QueueLine line = QueueLine::read(*it);
        if (!line.usable)
            continue;
        // A line whose image is gone adds no ids, so an event with nothing but missing images is
        // not asked about.
        if (!line.existingImage()) {
            missingFiles.push_back(line.imagePath);
            continue;
        }
        if (line.hasEventValue)
            resume::addOnce(eventIdArray, line.eventId);
        if (!line.hasSecondValue)
            continue;
        // The values -1 and -2 mark the built-in collections Favourites and All Images. These are
        // looked up by event, so a collection line with -1 adds its event id to
        // eventIdsNotColsFav, one with -2 adds it to eventIdsNotColsAll, and one with 57 adds 57
        // to colIdArray.
        const std::string second = framework::Trim(line.secondValue);
        const bool builtIn = second == "-1" || second == "-2";
        if (line.isCategory) {
            // A category line with -1 or -2 names no image category to look up, so it adds
            // nothing.
            if (!builtIn)
                resume::addOnce(catIdArray, line.secondId);
        } else if (second == "-1") {
            resume::addOnce(eventIdsNotColsFav, line.eventId);
        } else if (second == "-2") {
            resume::addOnce(eventIdsNotColsAll, line.eventId);
        } else {
            resume::addOnce(colIdArray, line.secondId);
        }
    }

    if (!missingFiles.empty()) {
        if (askYesNo(missingFilesQuestion(missingFiles))) {
            // Paths compare exactly: on this system two paths that differ in
            // letter case name two files, and one of them may well exist.
            const std::set<std::string> missing(missingFiles.begin(), missingFiles.end());
            // Lines that cannot be read as usable stay in the queue, whatever path they hold.
            resume::dropLines(*this, [&missing](const std::string& text) {
                const QueueLine line = QueueLine::read(text);
                return line.usable && missing.count(line.imagePath) > 0;
            });
            UpdateFile();
        }
        if (!isOpen())
            return;
    }

    // Leaves before the progress window opens, as there is no event to ask about.
    if (eventIdArray.empty())
        return;

    showProgressWindow();
    // Must match the index of the id posted on the next line.
    tempEventCounter = 0;
    HTTPSocketEventName->Post(resume::eventNameUrl(eventIdArray[0]));
}

// Takes the lines noted in droppedLines out of the queue file by way of a twin file in the same
// folder, and forgets them once that has worked. updatingFile is true during the work and is set
// back before each return.
void WindowUpload::UpdateFile()
{
    updatingFile = true;
    auto& dropped = resume::checkState(*this).droppedLines;

    const auto folder = QueueFiles::workingFolder();
    const auto queue = folder && folder->Exists() && folder->Directory() ? folder->Child(QueueFiles::queueName)
                                                                         : nullptr;
    if (!queue || !queue->Exists() || queue->Directory()) {
        // No queue, nothing to take lines out of.
        dropped.clear();
        updatingFile = false;
        return;
    }
    if (dropped.empty()) {
        updatingFile = false;
        return;
    }

    const auto twin = folder->Child(QueueFiles::queueTwinName);
    const std::vector<std::string> gone = dropped;
    // withoutLines gets the text that the rewrite passes in, not tempStrAr, which was read when
    // the check began.
    const auto result = framework::rewriteFile(
        queue->AbsolutePath(), twin->AbsolutePath(),
        [&gone](const std::string& current) { return withoutLines(current, gone); }, QueueFiles::fileMode);
    // Set back before the message box below, since other events can run while a box waits.
    updatingFile = false;

    // A queue file that has vanished holds none of the lines, so a missing target counts as done.
    if (result.ok() || result.status == framework::RewriteResult::Status::TargetMissing) {
        dropped.clear();
        return;
    }
    // The lines stay noted, so the next rewrite of this check takes them out.
    framework::MessageBox::Show(kQueueNotUpdated + result.message);
}
