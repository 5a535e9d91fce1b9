/*
 * Triggers the clear-queue and login commands and checks what they do to the queue file, the
 * dialogs and the open windows. The queue tests lay out files in the working folder, give the
 * dialog answer in advance, trigger the menu item and then compare the messages shown and the
 * files left on disk. The window tests work on two shared globals, activeLoginWindow and
 * activeFTPUploadWindow: opening and closing windows changes them, and the availability of the
 * commands is expected to follow. Some steps call App directly, to reach the handler behind an
 * unavailable menu item.
 */
#include "framework/DialogAnswer.h"
#include "framework/MenuItem.h"
#include "framework/Window.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "app/App.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"
#include "support/DialogExpectations.h"
#include "support/ShellFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::DialogExpectations;

namespace {

class ShellMenu : public testsupport::ShellFixture {
public:
    // The base set-up comes first, then the application object, then the call that keeps it
    // running. Window counts in these tests include an anchor window besides the ones a test
    // opens.
    void SetUp() override
    {
        ShellFixture::SetUp();
        startApplicationObject();
        keepApplicationRunning();
    }

    fs::path queue() const { return workingFolder() / "incompleteUploads.txt"; }
    fs::path twin() const { return workingFolder() / "incompleteUploads_temp.txt"; }
};

const std::string cleared = "Queue successfully cleared.";

} // namespace

TEST_F(ShellMenu, ClearQueueEmptiesTheQueueThroughItsTwin)
{
    struct Case {
        const char* name;
        std::function<void(ShellMenu&)> arrange;
    };
    // The cases differ in what lies on disk beforehand, but all must end alike: an empty queue
    // file, no twin and one message. The half line in the leftover twin must not find its way into
    // the queue.
    const std::vector<Case> cases = {
        {"several lines",
         [](ShellMenu& t) { t.writeWorkingFile("incompleteUploads.txt", "event_id=1<sp>cat_id=2<sp>imagePath=/a.jpg\nevent_id=1<sp>cat_id=2<sp>imagePath=/b.jpg\n"); }},
        {"a leftover twin",
         [](ShellMenu& t) {
             t.writeWorkingFile("incompleteUploads.txt", "event_id=1<sp>collection_id=-1<sp>imagePath=/a.jpg\n");
             t.writeWorkingFile("incompleteUploads_temp.txt", "half a line");
         }},
        {"an empty queue", [](ShellMenu& t) { t.writeWorkingFile("incompleteUploads.txt", ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a working folder, so a twin or queue left by the case before
        // cannot affect it. Removing a folder that does not exist is no error.
        fs::remove_all(workingFolder());
        c.arrange(*this);
        // The answer has to be in place before the trigger, because the dialog is shown and
        // answered while the command runs.
        DialogExpectations::answer(framework::DialogAnswer::ok());
        FileClearQueue()->trigger();
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{cleared});
        DialogExpectations::clearShown();
        ASSERT_TRUE(fs::is_regular_file(queue()));
        EXPECT_EQ(fs::file_size(queue()), 0u);
        EXPECT_FALSE(fs::exists(twin()));
        // The mask keeps just the nine read, write and execute bits, so the cleared queue must
        // have mode 0600: nothing for group or others.
        EXPECT_EQ(fs::status(queue()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(ShellMenu, ClearQueueWithoutAQueueDoesNothing)
{
    struct Case {
        const char* name;
        std::function<void(ShellMenu&)> arrange;
    };
    const std::vector<Case> cases = {
        {"no working folder", [](ShellMenu&) {}},
        {"a file in the working folder's place",
         [](ShellMenu& t) { std::ofstream(t.documents() / "VNMPlinthwayUploads") << "x"; }},
        {"no queue file", [](ShellMenu& t) { fs::create_directories(t.workingFolder()); }},
        {"a folder in the queue's place", [](ShellMenu& t) { fs::create_directories(t.queue()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The documents folder is emptied but must exist again before the listing below, since the
        // directory iterator throws on a missing folder.
        fs::remove_all(documents());
        fs::create_directories(documents());
        c.arrange(*this);
        // The empty braces are the end iterator, so the vector takes the path of each entry at any
        // depth. Comparing two such lists notices entries that were added or removed, not changed
        // contents.
        std::vector<fs::path> before(fs::recursive_directory_iterator(documents()), {});
        FileClearQueue()->trigger();
        EXPECT_TRUE(DialogExpectations::shown().empty());
        std::vector<fs::path> after(fs::recursive_directory_iterator(documents()), {});
        EXPECT_EQ(after, before) << "nothing is created";
    }
}

TEST_F(ShellMenu, ClearQueueThatCannotWriteKeepsTheQueueAndSaysSo)
{
    const std::string lines = "event_id=1<sp>cat_id=2<sp>imagePath=/a.jpg\n";
    writeWorkingFile("incompleteUploads.txt", lines);
    // A folder with something in it where the twin must go cannot be replaced.
    fs::create_directories(twin() / "inside");

    DialogExpectations::answer(framework::DialogAnswer::ok());
    FileClearQueue()->trigger();

    const auto shown = DialogExpectations::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], cleared);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the reason after it open.
    EXPECT_EQ(shown[0].rfind("The queue could not be cleared", 0), 0u) << shown[0];
    EXPECT_EQ(readFile(queue()), lines);
}

TEST_F(ShellMenu, ClearQueueIsRefusedWhileTheUploadsWindowIsOpen)
{
    const std::string lines = "event_id=1<sp>cat_id=2<sp>imagePath=/a.jpg\n";
    writeWorkingFile("incompleteUploads.txt", lines);
    auto uploads = framework::Window::create<WindowFTPUpload>();
    ASSERT_EQ(activeFTPUploadWindow, uploads);

    // The open uploads window makes the menu item unavailable, so the trigger ends without a
    // dialog and no answer is prepared for it.
    FileClearQueue()->trigger();
    EXPECT_TRUE(DialogExpectations::shown().empty()) << "the command is not available";

    DialogExpectations::answer(framework::DialogAnswer::ok());
    // Calling the handler directly passes by the menu item's availability and reaches the
    // handler's own check, which must refuse with a message and leave the queue as it was.
    App::Instance()->ClearFile();
    EXPECT_EQ(DialogExpectations::shownMessages(),
              std::vector<std::string>{"You have some ongoing uploads, please wait and try clearing queue later."});
    EXPECT_EQ(readFile(queue()), lines);
}

TEST_F(ShellMenu, CommandsFollowTheOpenWindows)
{
    auto login = [] { return FileLoginToVenmarchPlinthway()->isAvailable(); };
    auto clear = [] { return FileClearQueue()->isAvailable(); };
    EXPECT_TRUE(login());
    EXPECT_TRUE(clear());

    FileLoginToVenmarchPlinthway()->trigger();
    ASSERT_TRUE(activeLoginWindow) << "the command opens a login window";
    auto first = activeLoginWindow;
    EXPECT_FALSE(login());
    EXPECT_TRUE(clear());
    // The item is unavailable now, so the handler is called directly to show that it too keeps the
    // existing login window.
    App::Instance()->FileLoginToVenmarchPlinthway_Action();
    EXPECT_EQ(activeLoginWindow, first) << "no second login window";
    EXPECT_EQ(framework::Window::openWindows().size(), 2u) << "the login window and the anchor";

    auto uploads = framework::Window::create<WindowFTPUpload>();
    EXPECT_FALSE(login());
    EXPECT_FALSE(clear());

    first->Close();
    EXPECT_FALSE(activeLoginWindow);
    EXPECT_FALSE(login()) << "the uploads window keeps the login command off";

    uploads->Close();
    EXPECT_FALSE(activeFTPUploadWindow);
    EXPECT_TRUE(login());
    EXPECT_TRUE(clear());

    FileLoginToVenmarchPlinthway()->trigger();
    ASSERT_TRUE(activeLoginWindow);
    // The variable first still holds the closed window, so its address cannot be reused and a
    // different pointer really means a new window.
    EXPECT_NE(activeLoginWindow, first) << "a closed login window is not reused";

    // The main window holds the command off until it closes, also after the
    // login window has gone and while an uploads window came and went.
    auto main = framework::Window::ImplicitInstance<WindowUpload>();
    activeLoginWindow->Close();
    EXPECT_FALSE(login());
    framework::Window::create<WindowFTPUpload>()->Close();
    EXPECT_FALSE(login());
    EXPECT_TRUE(clear());
    main->Close();
    EXPECT_TRUE(login());
}
