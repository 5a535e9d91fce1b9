/*
 * Shows the login window, checks the account and password with the web service, and passes an
 * accepted login on to the upload window. Opening fills the fields from the remembered login, with
 * a password from the credential store arriving later. LoginNow only sends the request; the
 * outcome comes back through one of the socket's two events, and only an accepted reply leads to
 * handOver. The flag loggedIn ties these together: it stops a second login and keeps a late
 * password out of the field. activeLoginWindow is set while the window is open, and the login menu
 * command is disabled for that time.
 */
#include "app/WindowLogin.h"

#include "dialogs/WindowForgot.h"
#include "framework/AppVersion.h"
#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/CheckBox.h"
#include "framework/Graphics.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MenuItem.h"
#include "framework/MessageBox.h"
#include "framework/Picture.h"
#include "framework/Screen.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "app/App.h"
#include "common/DesktopOpen.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/PluginFunctions.h"
#include "common/ProjectPictures.h"
#include "app/RememberedLogin.h"
#include "common/ServicePaths.h"
#include "common/StaticTextLink.h"

namespace {

// Compared with the service's reply, so its spelling matters: a correction made only here would
// stop the match. The user is shown the reply itself, not this text.
constexpr const char* loginRefused = "Please enter correct usename and password";

// Major 2, minor 0 and bug 1 give "Version: 2.0.1". The numbers come from the framework directly
// when no App is registered.
std::string versionText()
{
    int major = 0, minor = 0, bug = 0;
    if (auto app = App::Instance()) {
        major = app->MajorVersion();
        minor = app->MinorVersion();
        bug = app->BugVersion();
    } else {
        const auto v = framework::appVersion();
        major = v.major;
        minor = v.minor;
        bug = v.bug;
    }
    return "Version: " + framework::Str(major) + "." + framework::Str(minor) + "." + framework::Str(bug);
}

} // namespace

WindowLogin::WindowLogin() = default;
WindowLogin::~WindowLogin() = default;

// The size is fixed, and CreateControls places everything by absolute position within it. With a
// width of 426 and a left margin of 50, the right edge of the content is 376: the fields end at
// 155 + 221, the Login button at 298 + 78 and the check box at 50 + 326. A new width means moving
// these too.
void WindowLogin::Layout()
{
    // Every window carries the application's menu bar here.
    setMenuBar(MenuBar1::ImplicitInstance());
    applyWindowProperties({
        {"Title", std::string("Desktop Uploader")},
        {"Width", 426},
        {"Height", 339},
        {"Frame", Document},
        {"CloseButton", true},
        {"MinimizeButton", false},
        {"MaximizeButton", false},
        {"Resizeable", false},
        {"HasBackColor", true},
        {"BackColor", framework::Color::fromRgb(0xFFFFFF)},
        {"Placement", Default},
        {"MinWidth", 64},
        {"MinHeight", 64},
        {"MaxWidth", 32000},
        {"MaxHeight", 32000},
        {"Visible", true},
    });
}

void WindowLogin::CreateControls()
{
    // shared_from_this needs a window already owned by a shared_ptr, so this cannot be moved into
    // the constructor. The handlers are bound weakly because the window owns the controls, and
    // strong references back to it would keep both alive.
    auto self = std::static_pointer_cast<WindowLogin>(shared_from_this());
    using framework::bindWeak;
    const std::string font = "Verdana";
    const framework::Color black = framework::Color::fromRgb(0x000000);

    StaticTextLogin = addControl<framework::Label>("StaticTextLogin", {
        {"TextSize", 12}, {"TextFont", font}, {"Left", 50}, {"Top", 103}, {"Width", 289}, {"Height", 31},
        {"Text", std::string("LOGIN")}, {"Bold", true}, {"TextAlign", framework::Label::AlignLeft},
        {"Multiline", false}, {"Selectable", true}, {"Transparent", true}, {"TextColor", black},
    });
    StaticTextLogin->Open.connect(bindWeak(self, &WindowLogin::StaticTextLogin_Open));

    StaticTextLogin1 = addControl<framework::Label>("StaticTextLogin1", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 50}, {"Top", 140}, {"Width", 77}, {"Height", 31},
        {"Text", std::string("Account No. : ")}, {"TextAlign", framework::Label::AlignLeft},
        {"Multiline", false}, {"Selectable", true}, {"Transparent", true}, {"TextColor", black},
    });
    StaticTextLogin1->Open.connect(bindWeak(self, &WindowLogin::StaticTextLogin1_Open));

    StaticTextLogin2 = addControl<framework::Label>("StaticTextLogin2", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 50}, {"Top", 172}, {"Width", 68}, {"Height", 31},
        {"Text", std::string("Password : ")}, {"TextAlign", framework::Label::AlignLeft},
        {"Multiline", false}, {"Selectable", true}, {"Transparent", true}, {"TextColor", black},
    });
    StaticTextLogin2->Open.connect(bindWeak(self, &WindowLogin::StaticTextLogin2_Open));

    // What the two text fields have in common. Only the position and the password setting differ,
    // so a change of look made here reaches both.
    const framework::PropertyTable field = {
        {"TextSize", 10}, {"TextFont", font}, {"Width", 221}, {"Height", 22}, {"Text", std::string()},
        {"Border", true}, {"BackColor", framework::Color::fromRgb(0xFFFFFF)}, {"TextColor", black},
        {"UseFocusRing", true}, {"LimitText", 0}, {"ReadOnly", false}, {"AutomaticallyCheckSpelling", false},
    };
    // Takes the table by value, so `field` stays as it is for the next call. The position goes in
    // after the first two entries, size and font, which gives the order the other controls use;
    // the table must therefore hold at least two entries.
    auto place = [](framework::PropertyTable table, int left, int top) {
        table.insert(table.begin() + 2, {{"Left", left}, {"Top", top}});
        return table;
    };
    TextFieldAcctNo = addControl<framework::TextField>("TextFieldAcctNo", place(field, 155, 147));
    auto passwordTable = place(field, 155, 179);
    passwordTable.push_back({"Password", true});
    TextFieldPassword = addControl<framework::TextField>("TextFieldPassword", passwordTable);
    TextFieldPassword->KeyDown.connect(bindWeak(self, &WindowLogin::TextFieldPassword_KeyDown));

    BevelButtonLogin = addControl<framework::BevelButton>("BevelButtonLogin", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 298}, {"Top", 255}, {"Width", 78}, {"Height", 22},
        {"Caption", std::string("Login")}, {"ButtonType", framework::BevelButton::PushButton},
        {"TextColor", black}, {"AcceptFocus", false},
    });
    BevelButtonLogin->Action.connect(bindWeak(self, &WindowLogin::BevelButtonLogin_Action));

    StaticTextLinkForgot = addControl<StaticTextLink>("StaticTextLinkForgot", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 50}, {"Top", 255}, {"Width", 244}, {"Height", 20},
        {"Text", std::string("Forgotten Account No./Password? Click here")},
        {"TextAlign", framework::Label::AlignLeft}, {"Selectable", false}, {"Transparent", false},
        {"TextColor", black},
    });
    StaticTextLinkForgot->MouseDown.connect(bindWeak(self, &WindowLogin::StaticTextLinkForgot_MouseDown));

    StaticTextLinkRegister = addControl<StaticTextLink>("StaticTextLinkRegister", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 226}, {"Top", 117}, {"Width", 150}, {"Height", 20},
        {"Text", std::string("Sign Up")}, {"TextAlign", framework::Label::AlignRight},
        {"Selectable", false}, {"Transparent", false}, {"TextColor", black},
    });
    StaticTextLinkRegister->Open.connect(bindWeak(self, &WindowLogin::StaticTextLinkRegister_Open));

    CanvasLogo = addControl<framework::Canvas>("CanvasLogo", {
        {"Left", 20}, {"Top", 39}, {"Width", 386}, {"Height", 30}, {"Transparent", true},
        {"EraseBackground", true}, {"DoubleBuffer", false}, {"AcceptFocus", false},
    });
    CanvasLogo->Paint.connect(bindWeak(self, &WindowLogin::CanvasLogo_Paint));
    CanvasLogo->MouseDown.connect(bindWeak(self, &WindowLogin::CanvasLogo_MouseDown));
    CanvasLogo->MouseExit.connect(bindWeak(self, &WindowLogin::CanvasLogo_MouseExit));
    CanvasLogo->MouseEnter.connect(bindWeak(self, &WindowLogin::CanvasLogo_MouseEnter));

    // Post gives no result to its caller. A login ends in one of these two handlers, so both must
    // be connected before LoginNow can run.
    HTTPSocketLogin = addControl<framework::HTTPSocket>("HTTPSocketLogin");
    HTTPSocketLogin->PageReceived.connect(bindWeak(self, &WindowLogin::HTTPSocketLogin_PageReceived));
    HTTPSocketLogin->Error.connect(bindWeak(self, &WindowLogin::HTTPSocketLogin_Error));

    StaticTextVersion = addControl<framework::Label>("StaticTextVersion", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 246}, {"Top", 74}, {"Width", 132}, {"Height", 24},
        {"Text", std::string()}, {"TextAlign", framework::Label::AlignRight}, {"Multiline", false},
        {"Selectable", true}, {"Transparent", true}, {"TextColor", black},
    });
    StaticTextVersion->Open.connect(bindWeak(self, &WindowLogin::StaticTextVersion_Open));

    CheckBoxRemember = addControl<framework::CheckBox>("CheckBoxRemember", {
        {"TextSize", 10}, {"TextFont", font}, {"Left", 50}, {"Top", 213}, {"Width", 326}, {"Height", 20},
        {"Caption", std::string("Remember Account No. and Password")}, {"Value", false},
    });
}

void WindowLogin::StaticTextLogin_Open() { StaticTextLogin->setTransparent(true); }
void WindowLogin::StaticTextLogin1_Open() { StaticTextLogin1->setTransparent(true); }
void WindowLogin::StaticTextLogin2_Open() { StaticTextLogin2->setTransparent(true); }
void WindowLogin::StaticTextVersion_Open() { StaticTextVersion->setTransparent(true); }

// A carriage return or the character 3 in the password field starts the login just as the button
// does. The account field has no such handler.
bool WindowLogin::TextFieldPassword_KeyDown(const std::string& key)
{
    if (key == "\r" || key == "\x03")
        LoginNow();
    return false;
}

void WindowLogin::BevelButtonLogin_Action()
{
    LoginNow();
}

// Nothing here keeps the new window: an open window keeps itself alive.
void WindowLogin::StaticTextLinkForgot_MouseDown()
{
    framework::Window::create<WindowForgot>()->Show();
}

// This link is given an address, unlike the forgotten-password link, which opens a window of the
// program from its own handler.
void WindowLogin::StaticTextLinkRegister_Open()
{
    StaticTextLinkRegister->url = ServicePaths::siteUrl(ServicePaths::registrationPage);
}

void WindowLogin::CanvasLogo_Paint(framework::Graphics& g, const std::vector<framework::Rect>&)
{
    auto logo = plinthwayLogoPicture();
    if (!logo)
        return;
    // The whole logo is stretched over the whole canvas, so its proportions follow the canvas and
    // not the picture. At 386 by 30, a logo of 772 by 60 would be drawn at half size.
    g.DrawPicture(logo, 0, 0, g.Width(), g.Height(), 0, 0, logo->Width(), logo->Height());
}

bool WindowLogin::CanvasLogo_MouseDown(int, int)
{
    DesktopOpen::showURL(framework::Settings::current().webUrl);
    return false;
}

// Changes both the cursor and the help tag, and CanvasLogo_MouseExit must undo both. The address
// is read from the settings on each entry.
void WindowLogin::CanvasLogo_MouseEnter(int, int)
{
    CanvasLogo->setMouseCursor(framework::MouseCursor::FingerPointer);
    CanvasLogo->setHelpTag(framework::Settings::current().webUrl);
}

void WindowLogin::CanvasLogo_MouseExit(int, int)
{
    CanvasLogo->setMouseCursor(framework::MouseCursor::Standard);
    CanvasLogo->setHelpTag(std::string());
}

void WindowLogin::Event_Open()
{
    // App's menu handler looks at this reference before it makes a login window, and the main
    // window's closing callback finds the window through it.
    activeLoginWindow = std::static_pointer_cast<WindowLogin>(shared_from_this());
    FileLoginToVenmarchPlinthway()->setAutoEnable(false);

    // Centres the window and then lifts it by 20. On a screen 1920 wide, the left edge is 960 -
    // 213 = 747.
    const auto screen = framework::Screen::At(0);
    const double left = screen.Width() / 2.0 - Width() / 2.0;
    const double top = screen.Height() / 2.0 - Height() / 2.0 - 20;
    setLeft(framework::toInt32(left));
    setTop(framework::toInt32(top));

    StaticTextVersion->setText(versionText());

    const auto stored = RememberedLogin::read();
    // The tick follows the file and not its contents: an empty file still ticks the box and leaves
    // the account blank.
    CheckBoxRemember->setValue(stored.fileExists);
    TextFieldAcctNo->setText(stored.accountNo);
    // A file with only the account leaves this password empty and sets passwordInStore. The field
    // must start empty in that case, because the callback below fills it only while it is empty.
    TextFieldPassword->setText(stored.password);
    if (stored.passwordInStore) {
        // The store may wait for the user to unlock it: the window is usable
        // meanwhile, and the password goes in when it comes, unless the user
        // has typed one or changed the account by then.
        std::weak_ptr<WindowLogin> weak = std::static_pointer_cast<WindowLogin>(shared_from_this());
        // The stored account is trimmed, so the callback trims the field before comparing: " 1042
        // " still counts as account 1042, while 1043 makes it drop the password. The window is
        // held weakly, so a waiting request does not keep a closed window alive.
        const std::string account = stored.accountNo;
        RememberedLogin::passwordLater(account, [weak, account](const std::string& password) {
            auto self = weak.lock();
            if (!self || !self->isOpen() || self->loggedIn || !self->TextFieldPassword->Text().empty()
                || framework::Trim(self->TextFieldAcctNo->Text()) != account)
                return;
            self->TextFieldPassword->setText(password);
        });
    }
    // Comes last, when the fields already hold what could be read.
    if (!stored.problem.empty())
        framework::MessageBox::Show(stored.problem);
}

void WindowLogin::Event_Close()
{
    // This may drop the last reference outside the framework, which is why handOver and
    // closeActiveLoginWindow each hold one of their own while they close the window.
    activeLoginWindow.reset();
    // The login command comes back only when no main or uploads window is open. After a successful
    // login it therefore stays disabled for as long as one of them is.
    if (!activeFTPUploadWindow && !activeUploadWindow)
        FileLoginToVenmarchPlinthway()->setAutoEnable(true);
}

// Tests the input and sends the request; the answer is handled elsewhere. Trimming serves only the
// test for blank input: a password of three blanks is refused, but " ab " is sent with its blanks.
// Both values are encoded because they become part of an address, where a plain & would end the
// value early; it travels as %26.
void WindowLogin::LoginNow()
{
    if (loggedIn) {
        framework::MessageBox::Show("It seems you have already logged in.");
        return;
    }
    const std::string& account = TextFieldAcctNo->Text();
    const std::string& password = TextFieldPassword->Text();
    if (framework::Trim(account).empty()) {
        framework::MessageBox::Show("Please enter the Venmarch Plinthway username/account number.");
        return;
    }
    if (framework::Trim(password).empty()) {
        framework::MessageBox::Show("Please enter the Venmarch Plinthway password.");
        return;
    }
    // The address carries the password: it goes to the client and nowhere else.
    HTTPSocketLogin->Post(ServicePaths::webUrl(ServicePaths::photographerAjax) + "?flag=login_check"
                          + "&login_username=" + plugins::EncodeURLComponent(account)
                          + "&login_password=" + plugins::EncodeURLComponent(password));
}

// Leaves loggedIn and both fields untouched, which is what lets the user try again without typing
// anything anew. Codes without a case of their own are reported as the service not being reached.
void WindowLogin::HTTPSocketLogin_Error(int code)
{
    // A login has no other outcome to show, so every failure is told at
    // once; the window stays as it was and the user may press Login again.
    switch (code) {
    case framework::HTTPSocket::ErrorTimedOut:
        framework::MessageBox::Show(ServicePaths::kNoAnswer);
        break;
    case framework::HTTPSocket::ErrorCertificate:
        framework::MessageBox::Show(ServicePaths::kCertificateNotVerified);
        break;
    default:
        framework::MessageBox::Show(ServicePaths::kNotReached);
        break;
    }
}

void WindowLogin::HTTPSocketLogin_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                               const std::string& content)
{
    if (content.empty())
        return;
    // Replies can carry line ends around the text. Once trimmed, "1" and a line end compare as
    // plain "1", whose value of 1 means the login is accepted.
    const std::string reply = framework::Trim(content);
    // NOLINTNEXTLINE(bugprone-branch-clone): the replies are told apart in this order, two answered alike
    if (framework::Equals(reply, loginRefused)) {
        loggedIn = false;
        framework::MessageBox::Show(reply);
    } else if (framework::Val(reply) == 1) {
        handOver();
    } else if (framework::Contains(reply, "expire")) {
        loggedIn = false;
        framework::MessageBox::Show(reply);
    }
}

// Runs only for an accepted login. The order matters: the upload window gets its login state
// before initialize runs, its requests go out next, the remembered login is updated while the
// check box can still be read, and closing this window comes last.
void WindowLogin::handOver()
{
    // Closing this window at the end drops the framework's reference to it.
    auto self = shared_from_this();
    // Copies, so the steps below work with the same values whatever happens to the fields
    // meanwhile.
    const std::string account = TextFieldAcctNo->Text();
    const std::string password = TextFieldPassword->Text();

    // Making the main window needs the maker that installMainWindowMaker set at the start.
    auto upload = framework::Window::ImplicitInstance<WindowUpload>();
    // From here on LoginNow refuses another attempt, and a password still on its way from the
    // store is ignored.
    loggedIn = true;
    accountNo = account;
    upload->loggedIn = true;
    upload->accountNo = account;
    upload->initialize();
    // Emptied before the request for new ones is sent, so values from an earlier login cannot be
    // taken for the answer.
    upload->signature.clear();
    upload->policy.clear();
    // Both requests use the upload window's own sockets, so their answers go there and this window
    // can close without waiting for them.
    upload->HTTPSocketGetEvents->Post(ServicePaths::webUrl(ServicePaths::getEvents) + "?acct_no="
                                      + plugins::EncodeURLComponent(account));
    upload->HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));

    // Reached only after the service has accepted the login, so a mistyped password does not
    // replace the remembered one. The account is passed as typed; the store's item goes under the
    // trimmed form.
    RememberedLogin::update(CheckBoxRemember->Value(), account, password);
    Close();
}
