#include "dialogs/WindowForgot.h"
#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/CheckBox.h"
#include "framework/CredentialStore.h"
#include "framework/DialogAnswer.h"
#include "framework/Graphics.h"
#include "framework/Launcher.h"
#include "framework/MenuItem.h"
#include "framework/Picture.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "framework/HTTPSocket.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "app/ProgramMain.h"
#include "common/DesktopOpen.h"
#include "app/RememberedLogin.h"
#include "common/ServicePaths.h"
#include "common/StaticTextLink.h"
#include "app/WindowLogin.h"
#include "framework/InternetHeaders.h"
#include "standin/RequestPaths.h"
#include "standin/FaultPlan.h"
#include "standin/StandinServer.h"
#include "standin/WebEndpoint.h"
#include "support/DialogExpectations.h"
#include "support/LoopbackListener.h"
#include "support/Pump.h"
#include "support/ShellFixture.h"

#include <QKeyEvent>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::DialogExpectations;

namespace {

// The account that can log in. The seed takes it from here, but some cases below spell out 10234
// themselves, so a change has to reach them too.
const std::string account = "10234";
// Every character here means something in a query.
const std::string password = "p&ss#w+rd%20=1";
const std::string loginPath = "/gallery/photographer/ajax";

// The service's starting data: one usable account with an event, and one whose right password
// still gets the expiry text. The first password is written out again inside the JSON rather than
// taken from the constant, so the two have to be changed together.
std::string seed()
{
    return R"({"accounts": [
        {"accountNo": ")" + account + R"(", "password": "p&ss#w+rd%20=1", "email": "a@example.test",
         "quotaMB": 500, "events": [{"id": 1001, "name": "Wedding"}]},
        {"accountNo": "20777", "password": "old", "expired": true}]})";
}

// A window of the login window's size and frame, to compare placements with.
class ReferenceWindow final : public framework::Window {
protected:
    // Takes the same menu bar and the same 426 by 339 fixed size as the login window, so that both
    // windows report comparable positions for the same placement.
    void Layout() override
    {
        setMenuBar(MenuBar1::ImplicitInstance());
        applyWindowProperties({{"Width", 426}, {"Height", 339}, {"Resizeable", false}});
    }
};

class ShellLogin : public testsupport::ShellFixture {
public:
    void SetUp() override
    {
        ShellFixture::SetUp();
        startStandin(seed());
        startApplicationObject();
        keepApplicationRunning();
    }

    // Opens a login window and checks that the global points to it. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value. The returned pointer keeps the object alive
    // after the window closes, which lets tests read its fields and flags afterwards.
    std::shared_ptr<WindowLogin> openLogin()
    {
        auto login = framework::Window::create<WindowLogin>();
        EXPECT_EQ(activeLoginWindow, login);
        return login;
    }

    std::size_t loginRequests() { return standin()->requestLog().count(loginPath); }

    // Turns any result that is not ok into nullopt, so a missing entry and a failing store look
    // alike here, while an empty stored password would still count as present.
    static std::optional<std::string> storedPassword(const std::string& forAccount)
    {
        auto found = framework::CredentialStore::password(RememberedLogin::credentialService, forAccount);
        if (!found.ok())
            return std::nullopt;
        return found.password;
    }

    // Waits for the message box a reply raises (its answer is queued).
    std::vector<std::string> awaitMessage()
    {
        // The wait ends as soon as the list of shown boxes is not empty, so a message left from an
        // earlier case would satisfy it at once; callers in a loop clear the list first. When no
        // box comes in time, the failure is recorded and the returned list is empty.
        EXPECT_TRUE(testsupport::pumpUntil([] { return !DialogExpectations::shown().empty(); }));
        return DialogExpectations::shownMessages();
    }
};

} // namespace

// The refusal happens inside the button's push, so the message is compared without pumping the
// event loop.
TEST_F(ShellLogin, MissingAccountOrPasswordIsRefusedWithoutARequest)
{
    struct Case {
        std::string account, password, message;
    };
    // Blanks and tabs count as empty in both fields, and when both are missing the account is the
    // one asked for.
    const std::vector<Case> cases = {
        {"", "", "Please enter the Venmarch Plinthway username/account number."},
        {"  \t", password, "Please enter the Venmarch Plinthway username/account number."},
        {account, "", "Please enter the Venmarch Plinthway password."},
        {account, "   ", "Please enter the Venmarch Plinthway password."},
    };
    auto login = openLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.account + "] [" + c.password + "]");
        login->TextFieldAcctNo->setText(c.account);
        login->TextFieldPassword->setText(c.password);
        // Queued before the push because the box is raised and answered while the push is still
        // running.
        DialogExpectations::answer(framework::DialogAnswer::ok());
        login->BevelButtonLogin->Push();
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{c.message});
        DialogExpectations::clearShown();
    }
    // Gives a request sent by mistake time to reach the log; without this wait the count of zero
    // would prove little.
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(loginRequests(), 0u);
}

// Both refusals come from the service, so these messages arrive through the event loop, unlike
// those for missing input.
TEST_F(ShellLogin, RefusedAndExpiredLoginsAreShownAndTheWindowStays)
{
    struct Case {
        std::string account, password, message;
    };
    // The first case has a known account with a wrong password, the second the right password of
    // an expired account, so the two different refusals are covered.
    const std::vector<Case> cases = {
        {account, "wrong", "Please enter correct usename and password"},
        {"20777", "old", standin::WebEndpoint::kLoginExpired},
    };
    // One window serves both cases, which also shows that a refused login leaves it ready for
    // another attempt.
    auto login = openLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        login->TextFieldAcctNo->setText(c.account);
        login->TextFieldPassword->setText(c.password);
        DialogExpectations::answer(framework::DialogAnswer::ok());
        login->BevelButtonLogin->Push();
        EXPECT_EQ(awaitMessage(), std::vector<std::string>{c.message});
        // Without this the next case's wait would end at once on the old message.
        DialogExpectations::clearShown();
        EXPECT_FALSE(login->loggedIn);
        EXPECT_EQ(activeLoginWindow, login);
        EXPECT_FALSE(activeUploadWindow);
    }
    EXPECT_FALSE(fs::exists(workingFolder() / "rememberMe.txt"));
}

// The reply is judged by its text alone: the number 1 first, then the
// refusal, then an expiry; anything else changes nothing.
TEST_F(ShellLogin, RepliesAreJudgedByTheNumberOneFirstThenTheRefusalThenAnExpiry)
{
    // Accepted hands over to the main window, Shown puts the reply's text in a message box, and
    // Nothing leaves the window as it is without a message.
    enum class Outcome { Accepted, Shown, Nothing };
    struct Case {
        std::string reply;
        Outcome outcome;
        std::string shown;
    };
    // The replies 10 and 1.5 start with the digit 1 but are other numbers, so they are not
    // accepted. The last reply holds the number 1 and the word expire; its acceptance shows that
    // the number is judged first. Blanks and line ends around a shown text are cut off.
    const std::vector<Case> cases = {
        {"0", Outcome::Nothing, ""},
        {"10", Outcome::Nothing, ""},
        {"1.5", Outcome::Nothing, ""},
        {"<html><body><h1>502 Bad Gateway</h1></body></html>", Outcome::Nothing, ""},
        {"Please enter correct usename and password\r\n", Outcome::Shown, "Please enter correct usename and password"},
        {"\tSorry, your subscription has expired on 1 May.\n", Outcome::Shown,
         "Sorry, your subscription has expired on 1 May."},
        {" 1\r\n", Outcome::Accepted, ""},
        {"1 but the trial will expire soon", Outcome::Accepted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A reply that is not accepted leaves its window open for the next case; an accepted one
        // closes it, so a new window is opened then.
        auto login = activeLoginWindow ? activeLoginWindow : openLogin();
        login->TextFieldAcctNo->setText(account);
        login->TextFieldPassword->setText(password);
        // A main window left by an earlier accepted reply gets recognisable old values, so the
        // checks below can tell that the hand-over cleared them.
        if (activeUploadWindow) {
            activeUploadWindow->policy = "stale policy";
            activeUploadWindow->signature = "stale signature";
        }
        // The log keeps counting across cases, so what matters is the increase since this point.
        const auto versionChecks = requestCount(standin::paths::kVersionCheck);
        DialogExpectations::clearShown();
        if (c.outcome == Outcome::Shown)
            DialogExpectations::answer(framework::DialogAnswer::ok());
        // Calls the handler directly with status 200 and no address, so no login request is made
        // and the cases differ in the reply's text alone.
        login->HTTPSocketLogin_PageReceived("", 200, framework::InternetHeaders(), c.reply);

        EXPECT_EQ(DialogExpectations::shownMessages(),
                  c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
        EXPECT_EQ(login->loggedIn, c.outcome == Outcome::Accepted);
        EXPECT_EQ(login->isOpen(), c.outcome != Outcome::Accepted);
        if (c.outcome != Outcome::Accepted) {
            // Time for a wrongly started version check to show up in the log before the count is
            // compared.
            testsupport::pumpFor(std::chrono::milliseconds(50));
            EXPECT_EQ(requestCount(standin::paths::kVersionCheck), versionChecks) << "no hand-over";
            continue;
        }
        auto upload = activeUploadWindow;
        ASSERT_TRUE(upload);
        EXPECT_TRUE(upload->loggedIn);
        EXPECT_EQ(upload->accountNo, account);
        // Read before the event loop runs again, so a fresh policy cannot have arrived yet; an
        // empty value here means that the old one was dropped.
        EXPECT_EQ(upload->policy, "") << "a fresh policy is asked for";
        EXPECT_EQ(upload->signature, "");
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return requestCount(standin::paths::kVersionCheck) == versionChecks + 1 && !upload->policy.empty();
        })) << "initialised (the version check went out) and the signature fetched";
    }
}

// Follows one login from the key press to the requests, the file and the store it leaves behind.
TEST_F(ShellLogin, AnAcceptedLoginHandsOverToTheMainWindowAndRemembersTheLogin)
{
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    login->CheckBoxRemember->setValue(true);
    // Return in the password field sends the login.
    testsupport::pressKey(*login->TextFieldPassword, Qt::Key_Return, "\r");

    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }))
        << "the password with & # + % = reached the service intact";
    auto upload = activeUploadWindow;
    EXPECT_TRUE(upload->loggedIn);
    EXPECT_EQ(upload->accountNo, account);
    EXPECT_TRUE(login->loggedIn);
    EXPECT_EQ(login->accountNo, account);
    // The window is gone from the global, but the local pointer still holds the object, so its
    // state can be read here.
    EXPECT_FALSE(activeLoginWindow) << "the login window closed";
    EXPECT_FALSE(login->isOpen());
    EXPECT_FALSE(FileLoginToVenmarchPlinthway()->isAvailable()) << "the main window keeps the command off";

    auto& log = standin()->requestLog();
    // The main window sends these two requests by itself after the hand-over, in no order the test
    // relies on, so it waits until both have been logged once.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return log.count("/gallery/event_handler/get_events") == 1 && log.count("/gallery/event_handler/getsignature") == 1;
    }));
    const auto events = log.entriesFor("/gallery/event_handler/get_events").front();
    // Compares the whole query, so an additional parameter would fail the test as well as a wrong
    // account.
    EXPECT_EQ(events.query, (standin::NamedValues{{"acct_no", account}}));
    EXPECT_EQ(log.entriesFor("/gallery/event_handler/getsignature").front().listener, "tls");
    const auto sent = log.entriesFor(loginPath).front();
    EXPECT_EQ(sent.listener, "tls");
    // Looks for the account's pair among the others instead of comparing the whole query, since
    // the login request carries more than the account.
    EXPECT_NE(std::find(sent.query.begin(), sent.query.end(), std::pair<std::string, std::string>{"login_username", account}),
              sent.query.end());

    const fs::path remembered = workingFolder() / "rememberMe.txt";
    EXPECT_EQ(readFile(remembered), account + "\n") << "one line: the account, no password";
    // The mask keeps just the read, write and execute bits, so special mode bits do not disturb
    // the comparison. The folder has to be 0700 and the file 0600: no access for group or others.
    EXPECT_EQ(fs::status(workingFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(remembered).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(storedPassword(account), password);
}

// Logs in with the remembered values themselves; the test types nothing into the fields.
TEST_F(ShellLogin, AnAcceptedLoginWithoutRememberForgetsTheEarlierOne)
{
    // A remembered login has two halves: the file names the account and the store holds the
    // password. Both are in place before the window opens, because it reads them on opening.
    writeWorkingFile("rememberMe.txt", account + "\n");
    ASSERT_TRUE(framework::CredentialStore::setPassword(RememberedLogin::credentialService, account, password).ok());
    auto login = openLogin();
    EXPECT_TRUE(login->CheckBoxRemember->Value());
    EXPECT_EQ(login->TextFieldPassword->Text(), password) << "the password comes from the store";

    login->CheckBoxRemember->setValue(false);
    login->BevelButtonLogin->Push();
    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
    // Both halves have to go: a password left in the store would outlast the login it belonged to.
    EXPECT_FALSE(fs::exists(workingFolder() / "rememberMe.txt"));
    EXPECT_FALSE(storedPassword(account));
}

// The tick follows the presence of a readable file, even an empty one, while the password needs an
// entry in the store for the account that the file names.
TEST_F(ShellLogin, TheLoginWindowReadsTheRememberedLogin)
{
    struct Case {
        const char* name;
        std::function<void(ShellLogin&)> arrange;
        bool ticked;
        std::string account, password;
    };
    // In the fourth case " 10234 " loses its blanks, and the empty lines after it are not taken
    // for a password. In the last one the carriage return of a Windows line end is cut off, or the
    // store would be asked for an account it does not hold.
    const std::vector<Case> cases = {
        {"no working folder", [](ShellLogin&) {}, false, "", ""},
        {"an empty file", [](ShellLogin& t) { t.writeWorkingFile("rememberMe.txt", ""); }, true, "", ""},
        {"a folder of that name",
         [](ShellLogin& t) { fs::create_directories(t.workingFolder() / "rememberMe.txt"); }, false, "", ""},
        {"one line without a stored password",
         [](ShellLogin& t) { t.writeWorkingFile("rememberMe.txt", " 10234 \n\n\n"); }, true, "10234", ""},
        {"one line with a stored password",
         [](ShellLogin& t) {
             t.writeWorkingFile("rememberMe.txt", "10234\r\n");
             // ASSERT leaves just this lambda when it fails; the case then goes on and its
             // password check fails too.
             ASSERT_TRUE(
                 framework::CredentialStore::setPassword(RememberedLogin::credentialService, "10234", "from store").ok());
         },
         true, "10234", "from store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both halves are cleared before the case arranges its own, so an entry from one round
        // cannot fill the field in another.
        fs::remove_all(workingFolder());
        // The result is dropped on purpose: in the rounds where nothing was stored there is
        // nothing to delete.
        static_cast<void>(framework::CredentialStore::deletePassword(RememberedLogin::credentialService, "10234"));
        c.arrange(*this);
        auto login = openLogin();
        EXPECT_EQ(login->CheckBoxRemember->Value(), c.ticked);
        EXPECT_EQ(login->TextFieldAcctNo->Text(), c.account);
        EXPECT_EQ(login->TextFieldPassword->Text(), c.password);
        login->Close();
    }
}

// A remembered login that is a link, or a file another user put in the
// folder, is not the user's: nothing of it reaches the window or the store.
TEST_F(ShellLogin, ARememberedLoginThatIsALinkOrAnotherUsersIsNeverRead)
{
    // Lies outside the working folder, so clearing that folder does not remove it.
    const fs::path elsewhere = home() / "elsewhere.txt";
    struct Case {
        const char* name;
        bool link;
        std::function<void()> arrange;
    };
    std::vector<Case> cases = {
        {"a link to another file", true,
         [&] {
             // Written and removed again so that the working folder exists: it was deleted at the
             // start of the round, and creating a link does not create the folder above it.
             writeWorkingFile("rememberMe.txt", "");
             fs::remove(workingFolder() / "rememberMe.txt");
             fs::create_symlink(elsewhere, workingFolder() / "rememberMe.txt");
         }},
    };
    // Only the superuser can give a file to somebody else.
    if (::geteuid() == 0)
        cases.push_back({"another user's file", false, [&] {
                             writeWorkingFile("rememberMe.txt", "55555\nstranger's pass\n");
                             // An id that differs from the superuser's, under which this case
                             // runs, makes the file somebody else's.
                             ASSERT_EQ(::chown((workingFolder() / "rememberMe.txt").c_str(), 65534, 65534), 0);
                         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(workingFolder());
        // Written anew in each round, so the later comparison starts from known contents. The
        // unnamed stream closes at the end of the statement, so the text is on disk before the
        // window opens.
        std::ofstream(elsewhere) << "55555\nstranger's pass\n";
        c.arrange();
        const std::string before = readFile(workingFolder() / "rememberMe.txt");
        auto login = openLogin();
        EXPECT_FALSE(login->CheckBoxRemember->Value());
        EXPECT_EQ(login->TextFieldAcctNo->Text(), "");
        EXPECT_EQ(login->TextFieldPassword->Text(), "");
        // 55555 is the account on the first line of both arranged files; had the file been taken
        // for an older remembered login, its second line would now be stored under that name.
        EXPECT_EQ(storedPassword("55555"), std::nullopt);
        // Left as it was: neither rewritten nor replaced.
        EXPECT_EQ(readFile(workingFolder() / "rememberMe.txt"), before);
        // Looks at the entry itself, not at what it points to, so a link replaced by a plain file
        // with the same contents would still be noticed.
        EXPECT_EQ(fs::is_symlink(workingFolder() / "rememberMe.txt"), c.link);
        EXPECT_EQ(readFile(elsewhere), "55555\nstranger's pass\n");
        login->Close();
    }
}

// In the older format the second line holds the password. Opening the window is enough to move it,
// with no login needed: "  10234  " becomes the account 10234, "secret pass " loses its last blank
// and goes to the field and the store, and the third line is dropped.
TEST_F(ShellLogin, AnOlderFileWithThePasswordIsRewrittenWithoutIt)
{
    writeWorkingFile("rememberMe.txt", "  10234  \nsecret pass \nthird line\n");
    auto login = openLogin();
    EXPECT_TRUE(login->CheckBoxRemember->Value());
    EXPECT_EQ(login->TextFieldAcctNo->Text(), "10234");
    EXPECT_EQ(login->TextFieldPassword->Text(), "secret pass");
    EXPECT_EQ(readFile(workingFolder() / "rememberMe.txt"), "10234\n") << "the password left the file at once";
    EXPECT_EQ(storedPassword("10234"), "secret pass");
}

// The password leaves the file in any case; what the store or the rewrite
// refused is told, and the password is still there for this login.
TEST_F(ShellLogin, AnOlderFileWhoseMoveFailsIsToldAndNeverKeepsThePassword)
{
    // The two flags choose which half of the move fails. A refusing store still leaves a rewritten
    // file with the account alone, while a failed rewrite removes the file altogether.
    struct Case {
        const char* name;
        bool storeRefuses;
        bool rewriteFails;
        std::string told;  // the start of the message
        bool fileStays;
    };
    const std::vector<Case> cases = {
        {"the store refuses", true, false, "The password remembered by an earlier version could not be moved", true},
        {"the rewrite fails", false, true, "The remembered login file could not be rewritten", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(workingFolder());
        writeWorkingFile("rememberMe.txt", "10234\nsecret pass\n");
        // A folder that already has the temporary file's name keeps the rewrite from creating that
        // file.
        if (c.rewriteFails)
            fs::create_directories(workingFolder() / "rememberMe_temp.txt");
        // Set before the window opens, because the move happens on opening, and taken back right
        // afterwards so that the next round and its checks find a willing store.
        framework::CredentialStore::inMemoryStoreRefusesWrites(c.storeRefuses);
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        auto login = openLogin();
        framework::CredentialStore::inMemoryStoreRefusesWrites(false);

        const auto shown = DialogExpectations::shownMessages();
        ASSERT_EQ(shown.size(), 1u) << "the failure is told";
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the message begins with the expected words and leaves the rest of its text free.
        EXPECT_EQ(shown.front().rfind(c.told, 0), 0u) << shown.front();
        EXPECT_EQ(login->TextFieldPassword->Text(), "secret pass") << "still usable for this login";
        const fs::path file = workingFolder() / "rememberMe.txt";
        EXPECT_EQ(fs::exists(file), c.fileStays);
        if (fs::exists(file)) {
            EXPECT_EQ(readFile(file), "10234\n") << "no password in clear";
        }
        // The two steps fail independently: when the rewrite fails, the store has still taken the
        // password.
        EXPECT_EQ(storedPassword("10234").has_value(), !c.storeRefuses);
        login->Close();
    }
}

// The store holds a password exactly when the file names its account, also
// when the file went away behind the program's back.
TEST_F(ShellLogin, AnotherAccountsLoginLeavesNoEarlierPasswordInTheStore)
{
    const std::string other = "20444";
    // Added to the running service, so that a second account without the expiry exists beside the
    // seeded one.
    service().model().addAccount({other, "other pass", "b@example.test", 500, 0, false});
    // One full round: log in, wait for the main window, close it and wait until its global is
    // empty. Without the last wait the next round would find the old main window and take it for
    // its own success. A failing ASSERT ends the lambda, not the test.
    const auto logInAs = [&](const std::string& who, const std::string& secret, bool remember) {
        auto login = openLogin();
        login->TextFieldAcctNo->setText(who);
        login->TextFieldPassword->setText(secret);
        login->CheckBoxRemember->setValue(remember);
        login->BevelButtonLogin->Push();
        ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
        activeUploadWindow->Close();
        ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow == nullptr; }));
    };

    logInAs(account, password, true);
    ASSERT_EQ(storedPassword(account), password);
    // With the file gone, nothing in the working folder's rememberMe.txt names the earlier account
    // any more, yet its password has to leave the store at the next login.
    fs::remove(workingFolder() / "rememberMe.txt");
    logInAs(other, "other pass", false);
    EXPECT_FALSE(storedPassword(account)) << "the earlier account's password went with its file";
    EXPECT_FALSE(storedPassword(other));

    // The second sequence keeps the file in place and replaces one remembered account by another,
    // so the old entry has to go while the new one is written.
    logInAs(account, password, true);
    logInAs(other, "other pass", true);
    EXPECT_FALSE(storedPassword(account));
    EXPECT_EQ(storedPassword(other), "other pass");
    EXPECT_EQ(readFile(workingFolder() / "rememberMe.txt"), other + "\n");
}

TEST_F(ShellLogin, TheWindowOpensCentredWithItsVersionLogoAndLinks)
{
    auto& seams = framework::Seams::instance();
    // Set before the window opens, with three different numbers so that a mix-up of their order
    // shows in the text "Version: 3.0.12".
    seams.majorVersion = 3;
    seams.minorVersion = 0;
    seams.bugVersion = 12;
    auto login = openLogin();
    EXPECT_EQ(login->Title(), "Desktop Uploader");
    EXPECT_EQ(login->Width(), 426);
    EXPECT_EQ(login->Height(), 339);
    // Where a window placed at 1280 / 2 - 426 / 2 and 800 / 2 - 339 / 2 - 20
    // (the half pixel cut off) reports itself.
    auto reference = framework::Window::create<ReferenceWindow>();
    // 640 - 213 gives 427, and 400 - 169.5 - 20 gives 210.5, cut to 210. The positions are
    // compared through a second window because a window may report something other than what was
    // set.
    reference->setLeft(427);
    reference->setTop(210);
    EXPECT_EQ(login->Left(), reference->Left());
    EXPECT_EQ(login->Top(), reference->Top());
    EXPECT_EQ(login->StaticTextVersion->Text(), "Version: 3.0.12");
    EXPECT_EQ(login->menuBar(), MenuBar1::ImplicitInstance());
    EXPECT_EQ(login->StaticTextLinkRegister->url, framework::Settings::current().siteUrl + "/registration/");

    const std::string home = framework::Settings::current().webUrl;
    auto& logo = *login->CanvasLogo;
    // Entering shows the pointer and the address as a help tag, and leaving has to take both back,
    // or they would stay on after the mouse has gone.
    testsupport::mouseEnter(logo);
    EXPECT_EQ(logo.mouseCursor(), framework::MouseCursor::FingerPointer);
    EXPECT_EQ(logo.HelpTag(), home);
    testsupport::mouseLeave(logo);
    EXPECT_EQ(logo.mouseCursor(), framework::MouseCursor::Standard);
    EXPECT_EQ(logo.HelpTag(), "");
    testsupport::click(logo);
    EXPECT_EQ(framework::Launcher::shownURLs(), std::vector<std::string>{home});

    // What the canvas's Paint draws, caught in a transparent picture of its size.
    auto painted = framework::Picture::create(logo.Width(), logo.Height());
    ASSERT_TRUE(painted);
    // Makes the picture fully transparent first, since the count below takes any pixel with some
    // alpha as drawn.
    painted->Graphics().ClearRect(0, 0, painted->Width(), painted->Height());
    login->CanvasLogo_Paint(painted->Graphics(), {});
    int drawn = 0;
    // Scans the middle row alone; more than 20 covered pixels there is enough to tell a drawn logo
    // from an empty canvas without fixing its exact look.
    for (int x = 0; x < painted->Width(); ++x)
        if (painted->Alpha(x, painted->Height() / 2) > 0)
            ++drawn;
    EXPECT_GT(drawn, 20) << "the logo is drawn";
}

TEST_F(ShellLogin, TheForgottenDetailsLinkOpensANewDialogOnEveryClick)
{
    auto login = openLogin();
    // Counts open windows of the one type: the cast gives null for the others, and the comparison
    // adds 0 or 1.
    auto dialogs = [] {
        int count = 0;
        for (const auto& w : framework::Window::openWindows())
            count += std::dynamic_pointer_cast<WindowForgot>(w) != nullptr;
        return count;
    };
    testsupport::click(*login->StaticTextLinkForgot);
    EXPECT_EQ(dialogs(), 1);
    testsupport::click(*login->StaticTextLinkForgot);
    EXPECT_EQ(dialogs(), 2);
    EXPECT_TRUE(framework::Launcher::shownURLs().empty()) << "the link itself opens no page";
}

// The flag is set by hand, so no earlier login request exists and the expected count stays zero.
TEST_F(ShellLogin, ALoginWhileLoggedInSendsNothing)
{
    auto login = openLogin();
    login->loggedIn = true;
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    DialogExpectations::answer(framework::DialogAnswer::ok());
    // The keypad's Enter is a different key from Return and brings a different character, so it is
    // tried here as well.
    testsupport::pressKey(*login->TextFieldPassword, Qt::Key_Enter, "\x03");
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{"It seems you have already logged in."});
    // The second press, in the account field, is judged by the request count alone; its messages
    // are not looked at.
    testsupport::pressKey(*login->TextFieldAcctNo, Qt::Key_Return, "\r");
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(loginRequests(), 0u);
}

// The URL-component encoding is a plugin function: the login's values go
// through the table's slot.
TEST_F(ShellLogin, TheLoginsValuesAreEncodedThroughThePluginTable)
{
    std::vector<std::string> encoded;
    replacePluginFunction(SlotEncodeURLComponent, std::function<std::string(const std::string&)>(
                                                      [&](const std::string& text) {
                                                          encoded.push_back(text);
                                                          // Hands on to the real encoder, so the values still
                                                          // reach the service in a readable form and the login
                                                          // succeeds.
                                                          return framework::EncodeURLComponent(text);
                                                      }));
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    login->BevelButtonLogin->Push();
    // The order in which the two values are encoded is left open. Sorted, the account comes first
    // because '1' is below 'p'. The comparison also shows that each value is encoded just once,
    // and during the push.
    std::sort(encoded.begin(), encoded.end());
    EXPECT_EQ(encoded, (std::vector<std::string>{account, password}));
    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; })) << "and still as the service reads them";
}

TEST_F(ShellLogin, TheHandOverUsesTheFieldsAsTheyAreWhenTheReplyArrives)
{
    // The delay leaves a gap between the request's arrival and its answer in which the fields can
    // be changed.
    standin()->injectFault(loginPath, standin::Fault::delayed(std::chrono::milliseconds(300)));
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    login->BevelButtonLogin->Push();
    // The request has left with the original values once it is logged; a change made earlier might
    // have travelled with it.
    ASSERT_TRUE(testsupport::pumpUntil([this] { return loginRequests() == 1; }));
    // Blanks around the account pass the check and travel as typed.
    login->TextFieldAcctNo->setText(" " + account + " ");
    login->CheckBoxRemember->setValue(true);

    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
    // The account goes on with its blanks to the main window, the events request and the file, but
    // the store's key is trimmed. That fits the reading side, which trims the file's line before
    // it asks the store.
    EXPECT_EQ(activeUploadWindow->accountNo, " " + account + " ");
    auto& log = standin()->requestLog();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.count("/gallery/event_handler/get_events") == 1; }));
    EXPECT_EQ(log.entriesFor("/gallery/event_handler/get_events").front().query,
              (standin::NamedValues{{"acct_no", " " + account + " "}}));
    EXPECT_EQ(readFile(workingFolder() / "rememberMe.txt"), " " + account + " \n");
    EXPECT_EQ(storedPassword(account), password) << "kept under the trimmed account";
}

TEST_F(ShellLogin, ALoginTheServiceNeverAnswersSaysSoAndTheWindowStays)
{
    // Shrinks the program's waiting times, so the time-out comes within the test's own patience.
    framework::Seams::instance().timeScale = 0.01;
    standin()->injectFault(loginPath, standin::Fault::noAnswer(), 1);
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    DialogExpectations::answer(framework::DialogAnswer::ok());
    login->BevelButtonLogin->Push();
    EXPECT_EQ(awaitMessage(), std::vector<std::string>{ServicePaths::kNoAnswer});
    // The socket has to be free again, or the window could not send another attempt.
    EXPECT_FALSE(login->HTTPSocketLogin->isBusy());
    EXPECT_EQ(activeLoginWindow, login);
    EXPECT_TRUE(login->Visible());
    EXPECT_FALSE(login->loggedIn);
    // The unanswered request is not repeated behind the user's back.
    EXPECT_EQ(loginRequests(), 1u);
}

// A service that cannot be reached is told as soon as the attempt fails, not
// after the time-out, and the window is left as it was for another try.
TEST_F(ShellLogin, ALoginThatCannotReachTheServiceSaysSoAtOnceAndTheWindowStays)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"the connection is refused",
         [] {
             // The listener is closed as soon as it has been given a port, which leaves an address
             // where nothing accepts a connection.
             int port = 0;
             ::close(testsupport::loopbackListener(port));
             setenv("PLINTHWAY_WEB_URL", ("https://127.0.0.1:" + std::to_string(port)).c_str(), 1);
         },
         ServicePaths::kNotReached},
        {"the certificate is not trusted", [] { unsetenv("PLINTHWAY_CA_FILE"); }, ServicePaths::kCertificateNotVerified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the working values are put back first, then the case spoils one of
        // them, and the reload makes the settings take up the result. Otherwise the first case's
        // address would still apply in the second.
        standin()->exportEnvironment();
        c.arrange();
        framework::Settings::reload();
        auto login = openLogin();
        login->TextFieldAcctNo->setText(account);
        // The fields are filled once and not again before the second push, so the later success
        // also proves that the failure left them intact.
        login->TextFieldPassword->setText(password);
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        login->BevelButtonLogin->Push();
        // Long before the minute of the request's time-out.
        EXPECT_EQ(awaitMessage(), std::vector<std::string>{c.told});
        EXPECT_FALSE(login->HTTPSocketLogin->isBusy());
        EXPECT_EQ(activeLoginWindow, login);
        EXPECT_TRUE(login->Visible());
        EXPECT_FALSE(login->loggedIn);
        EXPECT_EQ(login->TextFieldAcctNo->Text(), account);
        EXPECT_EQ(login->TextFieldPassword->Text(), password);

        // Usable: with the service back, the same window logs in.
        standin()->exportEnvironment();
        framework::Settings::reload();
        login->BevelButtonLogin->Push();
        ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
        activeUploadWindow->Close();
        // Waits for both globals, so the next round starts without a window from this one.
        ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow == nullptr && activeLoginWindow == nullptr; }));
    }
    // There are two logins per case, but the refused connection and the failed certificate check
    // never become a logged request, so one per case remains.
    EXPECT_EQ(loginRequests(), cases.size()) << "only the attempts that reached it";
}

// Without a browser the login window's addresses (the sign-up page, the
// service's home behind the logo) are shown to be opened by hand.
TEST_F(ShellLogin, AnAddressNoBrowserOpensIsShownToOpenByHand)
{
    struct Case {
        const char* name;
        std::function<void(WindowLogin&)> click;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"Sign Up", [](WindowLogin& w) { testsupport::click(*w.StaticTextLinkRegister); },
         framework::Settings::current().siteUrl + "/registration/"},
        {"the logo", [](WindowLogin& w) { testsupport::click(*w.CanvasLogo); }, framework::Settings::current().webUrl},
    };
    auto login = openLogin();
    // Returning false stands for a desktop where no browser could be opened.
    framework::Launcher::setShowURLHook([](const std::string&) { return false; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        c.click(*login);
        const auto shown = DialogExpectations::shownMessages();
        ASSERT_EQ(shown.size(), 1u);
        // The message has to begin with the fixed words and carry the address somewhere after
        // them, since the user needs it to open the page by hand.
        EXPECT_EQ(shown.front().rfind(DesktopOpen::kAddressNotOpened, 0), 0u) << shown.front();
        EXPECT_NE(shown.front().find(c.url), std::string::npos) << shown.front();
        EXPECT_EQ(activeLoginWindow, login);
    }
}

// A store that waits for the user to unlock it holds nothing back: the login
// window opens at once and is usable, and the remembered password goes into
// its field when the store answers. A refusal or no answer in time leaves the
// field empty, and what the user changed meanwhile is not overwritten.
TEST_F(ShellLogin, TheLoginWindowOpensAtOnceAndTakesThePasswordWhenTheStoreAnswers)
{
    // Shortens the store's time-out, so the late case does not have to sit through its full
    // length.
    framework::Seams::instance().timeScale = 0.001;
    writeWorkingFile("rememberMe.txt", account + "\n");
    ASSERT_TRUE(framework::CredentialStore::setPassword(RememberedLogin::credentialService, account, password).ok());
    // The window's question was asked first, so it has timed out once this one has.
    const auto awaitTimeOut = [] {
        // Asks the same store a question of its own and waits until that one has timed out.
        std::optional<framework::CredentialResult> probe;
        framework::CredentialStore::passwordLater(RememberedLogin::credentialService, account,
                                                  [&](const framework::CredentialResult& r) { probe = r; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return probe.has_value(); }));
        ASSERT_EQ(probe->status, framework::CredentialResult::Status::TimedOut);
    };
    struct Case {
        const char* name;
        std::function<void(WindowLogin&)> meanwhile;
        std::function<void()> answer;
        std::string password;
    };
    const auto nothing = [](WindowLogin&) {};
    // Passing true lets the store answer with a refusal. In the last case the password belongs to
    // the account that was replaced, so it must not appear beside the new one, and the field stays
    // empty.
    const std::vector<Case> cases = {
        {"the store answers", nothing, [] { framework::CredentialStore::inMemoryStoreAnswersHeld(); }, password},
        {"the store refuses", nothing, [] { framework::CredentialStore::inMemoryStoreAnswersHeld(true); }, ""},
        {"the store answers too late",
         nothing,
         [&] {
             awaitTimeOut();
             framework::CredentialStore::inMemoryStoreAnswersHeld();
         },
         ""},
        {"a password typed meanwhile", [](WindowLogin& w) { w.TextFieldPassword->setText("typed"); },
         [] { framework::CredentialStore::inMemoryStoreAnswersHeld(); }, "typed"},
        {"another account typed meanwhile", [](WindowLogin& w) { w.TextFieldAcctNo->setText("20777"); },
         [] { framework::CredentialStore::inMemoryStoreAnswersHeld(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Switched on before the window opens, because the window asks for the password while
        // opening.
        framework::CredentialStore::inMemoryStoreHoldsAnswers(true);
        auto login = openLogin();
        EXPECT_TRUE(login->isOpen());
        EXPECT_TRUE(login->Visible());
        EXPECT_TRUE(login->CheckBoxRemember->Value());
        EXPECT_EQ(login->TextFieldAcctNo->Text(), account);
        EXPECT_EQ(login->TextFieldPassword->Text(), "") << "not before the store answers";
        c.meanwhile(*login);
        c.answer();
        // The answer reaches the field through the event loop, so it needs a moment; the cases
        // that expect no change get the same time for a wrong one to show.
        testsupport::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(login->TextFieldPassword->Text(), c.password);
        login->Close();
    }

    // A window closed before the answer takes nothing.
    framework::CredentialStore::inMemoryStoreHoldsAnswers(true);
    // The pointer keeps the closed window's field readable, so a password that arrived after
    // closing would be seen.
    auto login = openLogin();
    login->Close();
    framework::CredentialStore::inMemoryStoreAnswersHeld();
    testsupport::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(login->TextFieldPassword->Text(), "");
    // The holding belongs to the store and not to this window, so it is switched off again for
    // whatever uses the store next.
    framework::CredentialStore::inMemoryStoreHoldsAnswers(false);
}
