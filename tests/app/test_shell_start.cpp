/*
 * Runs the program from start to end and checks what its start sets up, repairs or refuses, and
 * what is gone after its exit. Most tests call programMain inside the test process through
 * runProgram, whose callback inspects the open windows and then quits; two start the built
 * executable as a child process instead. Conditions are arranged beforehand through files, seams
 * or environment variables, and dialog answers are given before the run because messages appear
 * during the start. Results are carried out of the callback in local variables and compared once
 * the program has returned.
 */
#include "framework/Application.h"
#include "framework/DialogAnswer.h"
#include "framework/TextField.h"
#include "framework/MenuItem.h"
#include "framework/OpenDialogPack.h"
#include "framework/Runtime.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Window.h"
#include "app/App.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "app/ProgramMain.h"
#include "common/UploadFileTypes.h"
#include "app/WindowLogin.h"
#include "support/DialogExpectations.h"
#include "support/Pump.h"
#include "support/ShellFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ShellFixture;

// Runs the program's whole life in this process; `whileRunning` runs once
// the event loop is up. A watchdog ends a loop that never quits, failing the test.
int runProgram(const std::function<void()>& whileRunning)
{
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        framework::Application::Quit();
    });
    // The limit is one minute. The timer lives on the stack, so a run that ends in time destroys
    // it and it cannot fire into a later run.
    watchdog.start(60000);
    // Goes with this call: a program that ends before its loop runs leaves
    // nothing to fire in the next one.
    QTimer kick;
    kick.setSingleShot(true);
    QObject::connect(&kick, &QTimer::timeout, whileRunning);
    // A zero interval fires only when an event loop handles timers, so starting it ahead of
    // programMain does not run the callback early.
    kick.start(0);

    std::string name = "PlinthwayUploader";
    // The argument array follows the convention of main: writable strings and a null pointer after
    // the last one, with a count of 1 that leaves the null out.
    char* argv[] = {name.data(), nullptr};
    const int code = programMain(1, argv);
    EXPECT_FALSE(watchdogFired) << "the event loop did not end";
    return code;
}

// Turns each child item into one string that holds name, text and shortcut, such as
// \"FileQuit=&Quit[Cmd+Q]\". An item without a shortcut ends in \"[]\", so a whole menu, its order
// included, can be compared at once.
std::vector<std::string> texts(const framework::MenuItem& menu)
{
    std::vector<std::string> result;
    for (const auto& item : menu.children())
        result.push_back(item->Name() + "=" + item->Text() + "[" + item->KeyboardShortcut() + "]");
    return result;
}

// Unlike the menu tests' fixture this one starts no application object, because programMain or the
// child process makes its own.
class ShellStart : public ShellFixture {};

} // namespace

TEST_F(ShellStart, StartOpensOnlyTheLoginWindowWithTheMenusAndQuitReleasesEverything)
{
    // Without this flag the test could pass with none of the checks below having run, for instance
    // if the start ended before the event loop.
    bool checked = false;
    // The checks sit in a lambda of their own because a failed ASSERT returns from the function it
    // stands in. The caller then still goes on to the quit item, and the loop ends without waiting
    // for the watchdog.
    auto checkRunning = [&] {
        checked = true;
        const auto windows = framework::Window::openWindows();
        ASSERT_EQ(windows.size(), 1u);
        // The cast gives null for a window of another type, which the next assertion turns into a
        // failure.
        auto login = std::dynamic_pointer_cast<WindowLogin>(windows.front());
        ASSERT_TRUE(login);
        EXPECT_EQ(login->Title(), "Desktop Uploader");
        EXPECT_TRUE(login->Visible());
        EXPECT_EQ(activeLoginWindow, login);
        EXPECT_FALSE(activeUploadWindow);
        EXPECT_FALSE(activeFTPUploadWindow);
        EXPECT_FALSE(activeProgressWindow);

        auto app = App::Instance();
        ASSERT_TRUE(app);
        ASSERT_EQ(app->menuBar(), MenuBar1::ImplicitInstance());
        EXPECT_EQ(login->menuBar(), app->menuBar()) << "the window shows the application's menu bar";
        const auto& bar = *app->menuBar();
        ASSERT_EQ(bar.children().size(), 2u);
        // The additional parentheses keep the commas of the brace list from being taken as
        // separators of macro arguments.
        EXPECT_EQ(texts(bar), (std::vector<std::string>{"FileMenu=&File[]", "EditMenu=&Edit[]"}));
        EXPECT_EQ(texts(*bar.Child("FileMenu")),
                  (std::vector<std::string>{"FileQuit=&Quit[Cmd+Q]", "FileClearQueue=Clear Queue[]",
                                            "FileLoginToVenmarchPlinthway=Login To Venmarch Plinthway[]"}));
        EXPECT_EQ(texts(*bar.Child("EditMenu")),
                  (std::vector<std::string>{"EditUndo=&Undo[Cmd+Z]", "UntitledMenu1=-[]", "EditCut=Cu&t[Cmd+X]",
                                            "EditCopy=&Copy[Cmd+C]", "EditPaste=&Paste[Cmd+V]",
                                            "EditClear=&Delete[]", "UntitledMenu0=-[]",
                                            "EditSelectAll=Select &All[Cmd+A]"}));
        EXPECT_FALSE(FileLoginToVenmarchPlinthway()->isAvailable()) << "the login window is open";
        EXPECT_TRUE(FileClearQueue()->isAvailable());

        auto encode = pluginFunctions().get<std::string(const std::string&)>(SlotEncodeURLComponent);
        ASSERT_TRUE(encode) << "the encoding function is looked up at start";
        // The ampersand becomes %26, the space %20 rather than a plus sign, and the hash %23,
        // while the letters stay as they are.
        EXPECT_EQ(encode("a&b #"), "a%26b%20%23");
        EXPECT_TRUE((pluginFunctions().get<void(framework::OpenDialogPack&)>(SlotOpenDialogShowDialog)));
        EXPECT_TRUE((pluginFunctions().get<void(framework::Window&, int, int)>(SlotSmoothResize)));
        EXPECT_TRUE(UploadFileTypes::jpeg());
    };
    const int code = runProgram([&] {
        checkRunning();
        // The quit item, as the user chooses it.
        MenuBar1::ImplicitInstance()->findItem("FileQuit")->trigger();
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(code, 0);
    // From here on the program has returned, and the shared state it filled must be empty again:
    // open windows, the login window global, the file types and the application object.
    EXPECT_TRUE(framework::Window::openWindows().empty());
    EXPECT_FALSE(activeLoginWindow);
    EXPECT_FALSE(UploadFileTypes::jpeg()) << "the file types are released at exit";
    EXPECT_FALSE(framework::Application::instance());
}

TEST_F(ShellStart, ClosingTheLastWindowEndsTheProgram)
{
    const int code = runProgram([] {
        ASSERT_TRUE(activeLoginWindow);
        // Nothing calls Quit here, so the loop has to end because its last window closed. If it
        // did not, the watchdog would end it and fail the test.
        activeLoginWindow->Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(activeLoginWindow);
}

TEST_F(ShellStart, TheExecutableStartsAndStaysUp)
{
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child run without a display, and the changed HOME makes it
    // work in the test's folders instead of those of whoever runs the tests.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", QString::fromStdString(home().string()));
    program.setProcessEnvironment(environment);
    program.setProgram(QString::fromStdString((binaryDir() / "bin" / "PlinthwayUploader").string()));
    program.start();
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    // Up and waiting for the user, not ended by a failed start.
    EXPECT_FALSE(program.waitForFinished(3000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    // The wait after the kill lets the child end before the QProcess object is destroyed, which
    // would otherwise happen with a process still running.
    program.kill();
    program.waitForFinished(30000);
}

// The program's memory holds the password: from its start on it leaves no
// core dump, and no other process of the user may attach to it and read it.
TEST_F(ShellStart, TheStartLeavesNoCoreDumpAndNoWayToAttach)
{
    // The flag belongs to the process, so this needs a process in which the program has not
    // already cleared it. Starting from 1 is what gives the 0 below its meaning.
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE), 1) << "a test process starts as any other";
    runProgram([] { framework::Application::Quit(); });
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    // The soft limit is the one the kernel applies to a core file, and 0 means that none is
    // written.
    EXPECT_EQ(core.rlim_cur, 0u);
}

// A working folder left open to everyone is made private at start; one that
// is a link or someone else's is not used at all, and the user is told.
TEST_F(ShellStart, TheWorkingFolderIsMadePrivateOrRefusedAtStart)
{
    namespace fs = std::filesystem;
    using testsupport::DialogExpectations;
    // The link's target lies outside the working folder and holds the account 55555. If the start
    // followed the link, that number would turn up in the login window instead of an empty field.
    const fs::path elsewhere = home() / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string told;  // a part of the message; empty: none
        std::string account;  // what the login window reads back
    };
    std::vector<Case> cases = {
        {"an open folder of the user's own",
         [&] {
             writeWorkingFile("rememberMe.txt", "10234\n");
             writeWorkingFile("incompleteUploads.txt", "");
             // Folder and files are opened to mode 0777 here. After the run the folder must be at
             // 0700 and both files at 0600, and the remembered account must still be read.
             fs::permissions(workingFolder(), fs::perms::all);
             fs::permissions(workingFolder() / "rememberMe.txt", fs::perms::all);
             fs::permissions(workingFolder() / "incompleteUploads.txt", fs::perms::all);
         },
         "", "10234"},
        {"a link to a folder",
         [&] {
             fs::create_directories(elsewhere);
             std::ofstream(elsewhere / "rememberMe.txt") << "55555\n";
             fs::create_directory_symlink(elsewhere, workingFolder());
         },
         " is a link, so it is not used", ""},
    };
    // Only the superuser can give a folder to somebody else.
    if (::geteuid() == 0)
        cases.push_back({"another user's folder",
                         [&] {
                             writeWorkingFile("rememberMe.txt", "55555\n");
                             ASSERT_EQ(::chown(workingFolder().c_str(), 65534, 65534), 0);
                         },
                         " belongs to another user, so it is not used", ""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For a link this removes the link itself and not what it points to, so the target folder
        // needs the removal of its own that follows.
        fs::remove_all(workingFolder());
        fs::remove_all(elsewhere);
        c.arrange();
        DialogExpectations::clearShown();
        // An answer is prepared only for the cases that expect a message; the open folder is to be
        // repaired without a word.
        if (!c.told.empty())
            DialogExpectations::answer(framework::DialogAnswer::ok());
        // The starting text differs from an empty account, so a start that opened no login window
        // cannot pass for one whose field is empty.
        std::string account = "(no login window)";
        runProgram([&] {
            if (activeLoginWindow)
                account = activeLoginWindow->TextFieldAcctNo->Text();
            framework::Application::Quit();
        });
        EXPECT_EQ(account, c.account);
        const auto shown = DialogExpectations::shownMessages();
        if (c.told.empty()) {
            EXPECT_TRUE(shown.empty());
            const auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; };
            EXPECT_EQ(mode(workingFolder()), fs::perms::owner_all);
            EXPECT_EQ(mode(workingFolder() / "rememberMe.txt"), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(mode(workingFolder() / "incompleteUploads.txt"), fs::perms::owner_read | fs::perms::owner_write);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // The told part begins with a space because it is joined directly to the folder's
            // path, as in the path followed by \" is a link, so it is not used\".
            EXPECT_NE(shown.front().find(workingFolder().string() + c.told), std::string::npos) << shown.front();
        }
    }
}

// A home without its Documents folder (a new account) gets one at start, as
// the working folder is made, so that the queue and the remembered login are
// kept; one that cannot be made is told when the login window opens.
TEST_F(ShellStart, AMissingDocumentsFolderIsMadeAtStartOrTheUserIsTold)
{
    namespace fs = std::filesystem;
    using testsupport::DialogExpectations;
    struct Case {
        const char* name;
        fs::path documents;
        std::function<void()> arrange;
        bool made;
    };
    // The third case removes two levels, Files and the Dokumente folder in it, so the start has to
    // make the parent as well. The last puts a file where the folder belongs, which no folder can
    // be made over.
    const std::vector<Case> cases = {
        {"there", documents(), [] {}, true},
        {"missing", documents(), [&] { fs::remove_all(documents()); }, true},
        {"missing with the folder above it", home() / "Files" / "Dokumente", [&] { fs::remove_all(home() / "Files"); },
         true},
        {"a file in its place", documents(),
         [&] {
             fs::remove_all(documents());
             std::ofstream(documents()) << "not a folder";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The seam is set again for each case since the folder differs between them, and it must
        // be set before the run, as the start takes the folder from it.
        framework::Seams::instance().documentsFolder = c.documents.string();
        DialogExpectations::clearShown();
        if (!c.made)
            DialogExpectations::answer(framework::DialogAnswer::ok());
        bool loginOpen = false;
        runProgram([&] {
            loginOpen = activeLoginWindow != nullptr;
            framework::Application::Quit();
        });
        // The login window is expected in the failing case too: a missing Documents folder is told
        // but does not stop the program.
        EXPECT_TRUE(loginOpen);
        EXPECT_EQ(fs::is_directory(c.documents), c.made);
        const auto shown = DialogExpectations::shownMessages();
        if (c.made) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        const std::string told = "The Documents folder " + c.documents.string() + " is missing and could not be made";
        EXPECT_EQ(shown.front().rfind(told, 0), 0u) << shown.front();
        EXPECT_NE(shown.front().find("unfinished uploads are not kept"), std::string::npos) << shown.front();
    }
}

// The real program finds the Documents folder where the desktop's user
// folders setting names it, and makes it there; without the setting it is
// ~/Documents.
TEST_F(ShellStart, TheExecutableMakesTheDocumentsFolderTheDesktopNames)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string setting;  // the line of user-dirs.dirs; empty: no such file
        fs::path made;
        fs::path notMade;
    };
    const std::vector<Case> cases = {
        {"named by the setting", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home() / "Dokumente", home() / "Documents"},
        {"no setting", "", home() / "Documents", home() / "Dokumente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both candidate folders go before each run, so one that exists afterwards was made by
        // this run and not by the fixture or the case before.
        fs::remove_all(home() / "Documents");
        fs::remove_all(home() / "Dokumente");
        fs::remove_all(home() / "config");
        fs::create_directories(home() / "config");
        if (!c.setting.empty())
            std::ofstream(home() / "config" / "user-dirs.dirs") << "# written by the test\n" << c.setting << "\n";

        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", QString::fromStdString(home().string()));
        // This makes the child look for user-dirs.dirs in the test's own config folder, even if
        // the surrounding environment already names another one.
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home() / "config").string()));
        program.setProcessEnvironment(environment);
        program.setProgram(QString::fromStdString((binaryDir() / "bin" / "PlinthwayUploader").string()));
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
        // A started process has not yet made its folder, so the test polls for it instead of
        // looking once.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return fs::is_directory(c.made); }))
            << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(30000);
        // The other folder is looked for after the child has been ended, so it can no longer
        // appear once the check is done.
        EXPECT_FALSE(fs::exists(c.notMade));
    }
}

// The password and the images must never go to another computer in clear: a
// web or storage endpoint set to a plain http:// address of any host but
// this computer is refused at start, before a window asks for the password.
TEST_F(ShellStart, APlainHttpEndpointOfAnotherHostIsRefusedAtStart)
{
    using testsupport::DialogExpectations;
    struct Case {
        const char* variable;
        const char* value;
        bool refused;
    };
    // The refused values cover a scheme in capitals with a port, and an address of a private
    // network, which is still another computer. The accepted ones are the three ways to name this
    // computer, an https address, and the installer variable, to which the rule does not apply.
    const Case cases[] = {
        {"PLINTHWAY_WEB_URL", "http://www.example.com", true},
        {"PLINTHWAY_STORAGE_URL", "http://images.example.com/", true},
        {"PLINTHWAY_WEB_URL", "HTTP://Example.COM:8080", true},
        {"PLINTHWAY_WEB_URL", "http://10.0.0.5", true},
        {"PLINTHWAY_WEB_URL", "http://127.0.0.1:8123", false},
        {"PLINTHWAY_STORAGE_URL", "http://localhost:9000/", false},
        {"PLINTHWAY_WEB_URL", "http://[::1]:8123", false},
        {"PLINTHWAY_WEB_URL", "https://www.example.com", false},
        {"PLINTHWAY_INSTALLER_URL", "http://www.example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        const char* set = std::getenv(c.variable);
        // The value is copied because the pointer from getenv may no longer be valid after setenv.
        // The optional keeps a variable that was not set apart from one set to an empty text.
        const std::optional<std::string> before = set ? std::optional<std::string>(set) : std::nullopt;
        ::setenv(c.variable, c.value, 1);
        // The reload makes the settings take up the changed variable before the program starts.
        framework::Settings::reload();
        DialogExpectations::clearShown();
        if (c.refused)
            DialogExpectations::answer(framework::DialogAnswer::ok());
        bool loginWindow = false;
        runProgram([&] {
            loginWindow = activeLoginWindow != nullptr;
            framework::Application::Quit();
        });
        if (before)
            ::setenv(c.variable, before->c_str(), 1);
        else
            ::unsetenv(c.variable);
        // Environment and settings are put back before the checks, since a failed ASSERT below
        // leaves the test at once and would skip a later clean-up.
        framework::Settings::reload();
        EXPECT_EQ(loginWindow, !c.refused);
        const auto shown = DialogExpectations::shownMessages();
        if (c.refused) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown.front().find(std::string(c.variable) + " is the plain http:// address \"" + c.value + "\""),
                      std::string::npos)
                << shown.front();
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// What another user could have put into the working folder while it was open
// (a link, or a file of theirs) is removed at start before anything reads it,
// and the user is told which entries went.
TEST_F(ShellStart, EntriesOfTheWorkingFolderThatAreNotTheUsersOwnAreRemovedUnread)
{
    namespace fs = std::filesystem;
    using testsupport::DialogExpectations;
    const fs::path elsewhere = home() / "elsewhere.txt";
    // The first line would show up as the account if the start read the file, so the empty account
    // expected below proves that it was not read.
    const std::string strangers = "55555\nstranger's pass\n";
    struct Case {
        const char* name;
        // These names serve twice: the message has to mention each, and none may be left in the
        // working folder.
        std::vector<std::string> planted;
        std::function<void()> arrange;
    };
    std::vector<Case> cases = {
        {"a remembered login that is a link", {"rememberMe.txt"},
         [&] { fs::create_symlink(elsewhere, workingFolder() / "rememberMe.txt"); }},
        {"a queue and its twin that are links", {"incompleteUploads.txt", "incompleteUploads_temp.txt"},
         [&] {
             fs::create_symlink(elsewhere, workingFolder() / "incompleteUploads.txt");
             fs::create_symlink(elsewhere, workingFolder() / "incompleteUploads_temp.txt");
         }},
    };
    // Only the superuser can give a file to somebody else.
    if (::geteuid() == 0)
        cases.push_back({"another user's remembered login and queue", {"rememberMe.txt", "incompleteUploads.txt"},
                         [&] {
                             for (const char* name : {"rememberMe.txt", "incompleteUploads.txt"}) {
                                 // The file is written first and given away afterwards, so it has
                                 // its contents before it changes owner.
                                 writeWorkingFile(name, strangers);
                                 ASSERT_EQ(::chown((workingFolder() / name).c_str(), 65534, 65534), 0);
                             }
                         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(workingFolder());
        fs::create_directories(workingFolder());
        // The target is written afresh for each case, which gives the comparison at the end a
        // known text to start from.
        std::ofstream(elsewhere) << strangers;
        c.arrange();
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        std::string account = "(no login window)";
        runProgram([&] {
            if (activeLoginWindow)
                account = activeLoginWindow->TextFieldAcctNo->Text();
            framework::Application::Quit();
        });
        EXPECT_EQ(account, "");
        const auto shown = DialogExpectations::shownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown.front().find(workingFolder().string()), std::string::npos) << shown.front();
        for (const auto& name : c.planted) {
            EXPECT_NE(shown.front().find(name), std::string::npos) << shown.front();
            // Looking at the entry itself rather than at its target also catches a link that was
            // left behind but points nowhere.
            EXPECT_FALSE(fs::exists(fs::symlink_status(workingFolder() / name))) << name;
        }
        // Removing a planted link must not touch the file it points to, so the text outside the
        // working folder has to be unchanged.
        EXPECT_EQ(readFile(elsewhere), strangers);
    }
}
