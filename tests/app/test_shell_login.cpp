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
#include "framework/TextField.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "framework/HTTPSocket.h"
#include "shell/MenuBar1.h"
#include "shell/OpenWindows.h"
#include "shell/RememberedLogin.h"
#include "shell/ServicePaths.h"
#include "shell/StaticTextLink.h"
#include "shell/WindowLogin.h"
#include "standin/FaultPlan.h"
#include "standin/StandinServer.h"
#include "standin/WebEndpoint.h"
#include "support/DialogExpectations.h"
#include "support/Pump.h"
#include "support/ShellFixture.h"

#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::DialogExpectations;

namespace {

const std::string account = "10234";
// Every character here means something in a query.
const std::string password = "p&ss#w+rd%20=1";
const std::string loginPath = "/gallery/photographer/ajax";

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

    std::shared_ptr<WindowLogin> openLogin()
    {
        auto login = framework::Window::create<WindowLogin>();
        EXPECT_EQ(activeLoginWindow, login);
        return login;
    }

    std::size_t loginRequests() { return standin()->requestLog().count(loginPath); }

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
        EXPECT_TRUE(testsupport::pumpUntil([] { return !DialogExpectations::shown().empty(); }));
        return DialogExpectations::shownMessages();
    }
};

} // namespace

TEST_F(ShellLogin, MissingAccountOrPasswordIsRefusedWithoutARequest)
{
    struct Case {
        std::string account, password, message;
    };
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
        DialogExpectations::answer(framework::DialogAnswer::ok());
        login->BevelButtonLogin->Push();
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{c.message});
        DialogExpectations::clearShown();
    }
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(loginRequests(), 0u);
}

TEST_F(ShellLogin, RefusedAndExpiredLoginsAreShownAndTheWindowStays)
{
    struct Case {
        std::string account, password, message;
    };
    const std::vector<Case> cases = {
        {account, "wrong", "Please enter correct usename and password"},
        {"20777", "old", standin::WebEndpoint::kLoginExpired},
    };
    auto login = openLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        login->TextFieldAcctNo->setText(c.account);
        login->TextFieldPassword->setText(c.password);
        DialogExpectations::answer(framework::DialogAnswer::ok());
        login->BevelButtonLogin->Push();
        EXPECT_EQ(awaitMessage(), std::vector<std::string>{c.message});
        DialogExpectations::clearShown();
        EXPECT_FALSE(login->loggedIn);
        EXPECT_EQ(activeLoginWindow, login);
        EXPECT_FALSE(activeUploadWindow);
    }
    EXPECT_FALSE(fs::exists(workingFolder() / "rememberMe.txt"));
}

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
    EXPECT_FALSE(activeLoginWindow) << "the login window closed";
    EXPECT_FALSE(login->isOpen());
    EXPECT_FALSE(FileLoginToVenmarchPlinthway()->isAvailable()) << "the main window keeps the command off";

    auto& log = standin()->requestLog();
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return log.count("/gallery/event_handler/get_events") == 1 && log.count("/gallery/event_handler/getsignature") == 1;
    }));
    const auto events = log.entriesFor("/gallery/event_handler/get_events").front();
    EXPECT_EQ(events.query, (standin::NamedValues{{"acct_no", account}}));
    EXPECT_EQ(log.entriesFor("/gallery/event_handler/getsignature").front().listener, "tls");
    const auto sent = log.entriesFor(loginPath).front();
    EXPECT_EQ(sent.listener, "tls");
    EXPECT_NE(std::find(sent.query.begin(), sent.query.end(), std::pair<std::string, std::string>{"login_username", account}),
              sent.query.end());

    const fs::path remembered = workingFolder() / "rememberMe.txt";
    EXPECT_EQ(readFile(remembered), account + "\n") << "one line: the account, no password";
    EXPECT_EQ(fs::status(workingFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(remembered).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(storedPassword(account), password);
}

TEST_F(ShellLogin, AnAcceptedLoginWithoutRememberForgetsTheEarlierOne)
{
    writeWorkingFile("rememberMe.txt", account + "\n");
    framework::CredentialStore::setPassword(RememberedLogin::credentialService, account, password);
    auto login = openLogin();
    EXPECT_TRUE(login->CheckBoxRemember->Value());
    EXPECT_EQ(login->TextFieldPassword->Text(), password) << "the password comes from the store";

    login->CheckBoxRemember->setValue(false);
    login->BevelButtonLogin->Push();
    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
    EXPECT_FALSE(fs::exists(workingFolder() / "rememberMe.txt"));
    EXPECT_FALSE(storedPassword(account));
}

TEST_F(ShellLogin, TheLoginWindowReadsTheRememberedLogin)
{
    struct Case {
        const char* name;
        std::function<void(ShellLogin&)> arrange;
        bool ticked;
        std::string account, password;
    };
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
             framework::CredentialStore::setPassword(RememberedLogin::credentialService, "10234", "from store");
         },
         true, "10234", "from store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(workingFolder());
        framework::CredentialStore::deletePassword(RememberedLogin::credentialService, "10234");
        c.arrange(*this);
        auto login = openLogin();
        EXPECT_EQ(login->CheckBoxRemember->Value(), c.ticked);
        EXPECT_EQ(login->TextFieldAcctNo->Text(), c.account);
        EXPECT_EQ(login->TextFieldPassword->Text(), c.password);
        login->Close();
    }
}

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

TEST_F(ShellLogin, TheWindowOpensCentredWithItsVersionLogoAndLinks)
{
    auto& seams = framework::Seams::instance();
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
    reference->setLeft(427);
    reference->setTop(210);
    EXPECT_EQ(login->Left(), reference->Left());
    EXPECT_EQ(login->Top(), reference->Top());
    EXPECT_EQ(login->StaticTextVersion->Text(), "Version: 3.0.12");
    EXPECT_EQ(login->menuBar(), MenuBar1::ImplicitInstance());
    EXPECT_EQ(login->StaticTextLinkRegister->url, framework::Settings::current().siteUrl + "/registration/");

    const std::string home = framework::Settings::current().webUrl;
    auto& logo = *login->CanvasLogo;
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
    painted->Graphics().ClearRect(0, 0, painted->Width(), painted->Height());
    login->CanvasLogo_Paint(painted->Graphics(), {});
    int drawn = 0;
    for (int x = 0; x < painted->Width(); ++x)
        if (painted->Alpha(x, painted->Height() / 2) > 0)
            ++drawn;
    EXPECT_GT(drawn, 20) << "the logo is drawn";
}

TEST_F(ShellLogin, TheForgottenDetailsLinkOpensANewDialogOnEveryClick)
{
    auto login = openLogin();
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

TEST_F(ShellLogin, ALoginWhileLoggedInSendsNothing)
{
    auto login = openLogin();
    login->loggedIn = true;
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    DialogExpectations::answer(framework::DialogAnswer::ok());
    testsupport::pressKey(*login->TextFieldPassword, Qt::Key_Enter, "\x03");
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{"It seems you have already logged in."});
    testsupport::pressKey(*login->TextFieldAcctNo, Qt::Key_Return, "\r");
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(loginRequests(), 0u);
}

TEST_F(ShellLogin, TheHandOverUsesTheFieldsAsTheyAreWhenTheReplyArrives)
{
    standin()->injectFault(loginPath, standin::Fault::delayed(std::chrono::milliseconds(300)));
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    login->BevelButtonLogin->Push();
    ASSERT_TRUE(testsupport::pumpUntil([this] { return loginRequests() == 1; }));
    // Blanks around the account pass the check and travel as typed.
    login->TextFieldAcctNo->setText(" " + account + " ");
    login->CheckBoxRemember->setValue(true);

    ASSERT_TRUE(testsupport::pumpUntil([] { return activeUploadWindow != nullptr; }));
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
    framework::Seams::instance().timeScale = 0.01;
    standin()->injectFault(loginPath, standin::Fault::noAnswer(), 1);
    auto login = openLogin();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText(password);
    DialogExpectations::answer(framework::DialogAnswer::ok());
    login->BevelButtonLogin->Push();
    EXPECT_EQ(awaitMessage(), std::vector<std::string>{ServicePaths::kNoAnswer});
    EXPECT_FALSE(login->HTTPSocketLogin->isBusy());
    EXPECT_EQ(activeLoginWindow, login);
    EXPECT_TRUE(login->Visible());
    EXPECT_FALSE(login->loggedIn);
    EXPECT_EQ(loginRequests(), 1u);
}
