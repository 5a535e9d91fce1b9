/*
 * Drives the main window from a finished login to launched upload jobs. SetUp logs in and checks
 * that a policy and the event "A & B" have arrived; tests then choose targets by their shown
 * names, fill the path list and press Upload. What follows is read back from several places: the
 * jobs from the uploads window, the requests from the service's log, the queue from its file. The
 * waiting helpers pump events, as the window's work goes on between them.
 */
#include "support/LaunchFixture.h"

#include "support/DialogExpectations.h"
#include "support/Pump.h"

#include "framework/BevelButton.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/Seams.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/UploadFileTypes.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"

#include <algorithm>
#include <fstream>

namespace testsupport {

namespace {

// Compares the text as shown, not the raw entry, and gives the first matching row, or -1 when
// there is none.
int rowShowing(const framework::PopupMenu& menu, const std::string& shownName)
{
    for (int row = 0; row < menu.ListCount(); ++row)
        if (framework::PopupMenu::shownText(menu.List(row)) == shownName)
            return row;
    return -1;
}

} // namespace

void LaunchFixture::SetUp()
{
    MainWindowFixture::SetUp();
    if (HasFatalFailure())
        return;
    // Slow enough that a job's two-minute time-outs (6 s here) never catch
    // an upload that is merely slow under the sanitizers.
    framework::Seams::instance().timeScale = 0.05;
    initializeUploadFileTypes();
    window_ = logIn();
    // The policy and event checks below depend on these replies, so they cannot come earlier.
    waitForLoginReplies(*window_);
    ASSERT_FALSE(window_->policy.empty());
    // Row 0 does not pass as an event: the name must be found at row 1 or later.
    ASSERT_GE(rowShowing(*window_->PopupMenuEvents, "A & B"), 1);
}

void LaunchFixture::TearDown()
{
    // The fixture lets go of its window before the base tears down, and the file types go last, so
    // that they outlast whatever the base still closes.
    window_.reset();
    MainWindowFixture::TearDown();
    releaseUploadFileTypes();
}

std::filesystem::path LaunchFixture::queueFile() const
{
    return home() / "Documents" / "VNMPlinthwayUploads" / "incompleteUploads.txt";
}

std::vector<std::string> LaunchFixture::queueLines() const
{
    std::vector<std::string> lines;
    // A file that does not exist gives no lines, the same result as an empty one.
    std::ifstream in(queueFile());
    // As the program reads the file: a line a removal in place left names no image.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && !UploadQueueFile::isRemovedInPlace(line))
            lines.push_back(line);
    return lines;
}

std::string LaunchFixture::makeFolder(const std::string& relativePath)
{
    const auto path = desktop() / relativePath;
    std::filesystem::create_directories(path);
    return path.string();
}

// The length of the relative path shifts the byte pattern: "a.jpg" starts 5, 12, 19, and a path
// one character longer 6, 13, 20.
std::string LaunchFixture::makeFile(const std::string& relativePath, std::uint64_t bytes)
{
    const auto path = desktop() / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // A pattern of the file's own, so that stored objects differ.
    for (std::uint64_t i = 0; i < bytes; ++i)
        out.put(static_cast<char>((i * 7 + relativePath.size()) & 0xFF));
    return path.string();
}

std::string LaunchFixture::makeSparseFile(const std::string& relativePath, std::uint64_t bytes)
{
    const auto path = desktop() / relativePath;
    std::filesystem::create_directories(path.parent_path());
    { std::ofstream out(path, std::ios::binary); }
    // resize_file needs an existing file, which the block above creates and closes. The added
    // bytes read as zeros without being written one by one, so a test can have a huge file
    // quickly.
    std::filesystem::resize_file(path, bytes);
    return path.string();
}

void LaunchFixture::chooseEvent(const std::string& shownName)
{
    const int row = rowShowing(*window_->PopupMenuEvents, shownName);
    // A failed assertion leaves only this method, so the calling test runs on unless it checks for
    // the failure.
    ASSERT_GE(row, 1) << shownName;
    // The qualified name is needed because this class's chooseEvent hides the base's.
    MainWindowFixture::chooseEvent(*window_, row);
}

void LaunchFixture::chooseCollection(const std::string& shownName)
{
    const int row = rowShowing(*window_->PopupMenuCollection, shownName);
    // Unlike for events, row 0 is a valid choice here and in chooseCategory.
    ASSERT_GE(row, 0) << shownName;
    window_->PopupMenuCollection->setListIndex(row);
}

void LaunchFixture::chooseCategory(const std::string& shownName)
{
    const int row = rowShowing(*window_->PopupMenuGroup, shownName);
    ASSERT_GE(row, 0) << shownName;
    window_->PopupMenuGroup->setListIndex(row);
}

// Pairs of name and path, from columns 1 and 2 as addRow fills them; column 0 is left out.
std::vector<std::pair<std::string, std::string>> LaunchFixture::listRows() const
{
    std::vector<std::pair<std::string, std::string>> rows;
    const auto& list = *window_->ListBoxPath;
    for (int row = 0; row < list.ListCount(); ++row)
        rows.emplace_back(list.Cell(row, 1), list.Cell(row, 2));
    return rows;
}

bool LaunchFixture::drop(const std::vector<std::string>& paths)
{
    return window_->ListBoxPath->simulateFileDrop(paths);
}

void LaunchFixture::addRow(const std::string& path)
{
    // Puts the row in directly, past the list's handling of drops, so a test can list a path
    // whatever that handling would make of it.
    window_->ListBoxPath->AddRow("", framework::FolderItem(path).Name(), path);
}

void LaunchFixture::pressUpload()
{
    window_->BevelButtonUpload->Action();
    // Its checks go on in slices; what they end in has happened on return.
    // (Over thousands of files a loaded machine may take a minute.)
    ASSERT_TRUE(pumpUntil([this] { return !window_->uploadScanRunning; }, std::chrono::seconds(120)));
}

bool LaunchFixture::spaceRequestOut()
{
    // Both halves are needed: the request may be under way but not yet logged, or already answered
    // and the socket idle again.
    return window_->spaceTest->isBusy() || !spaceRequests().empty();
}

std::vector<standin::LoggedRequest> LaunchFixture::spaceRequests()
{
    std::vector<standin::LoggedRequest> out;
    // The path alone is not enough, so the "flag" value in the query picks out the data usage
    // requests.
    for (auto& entry : requestsFor(standin::paths::kPhotographerAjax))
        if (queryValue(entry, "flag") == standin::paths::kFlagDataUsage)
            out.push_back(entry);
    return out;
}

std::vector<standin::LoggedRequest> LaunchFixture::categoryRequests()
{
    return requestsFor(standin::paths::kCreateNewCat);
}

bool LaunchFixture::waitForDialogs(std::size_t count)
{
    // More dialogs than asked for also end the wait, and those shown before the call count too,
    // unless the test cleared them.
    return pumpUntil([&] { return DialogExpectations::shown().size() >= count; });
}

std::vector<std::shared_ptr<CCFTPUpload>> LaunchFixture::jobs() const
{
    // The caller gets a copy of the list, empty when there is no uploads window, so jobs added or
    // removed later do not disturb a loop over it.
    return activeFTPUploadWindow ? activeFTPUploadWindow->groupCCFTPUpload : std::vector<std::shared_ptr<CCFTPUpload>>{};
}

bool LaunchFixture::jobsFinished() const
{
    const auto listed = jobs();
    // With no jobs listed this is true, so a test should first make sure that its jobs are there.
    return std::all_of(listed.begin(), listed.end(), [](const auto& job) { return job->jobFinished; });
}

bool LaunchFixture::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return pumpUntil(
        [&] {
            // Done at each check and not once beforehand, because the uploads window may first
            // appear during the wait, with its connectivity check on.
            if (activeFTPUploadWindow)
                activeFTPUploadWindow->TimerCheckInternetConnection->setMode(framework::Timer::ModeOff);
            return condition();
        },
        timeout);
}

} // namespace testsupport
