// The main window as a login leaves it: its form, its place on the screen,
// the login command, the hidden blocks, the Upload button and the logo.

#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/DialogAnswer.h"
#include "framework/InternetHeaders.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Launcher.h"
#include "framework/Listbox.h"
#include "framework/Graphics.h"
#include "framework/MenuItem.h"
#include "framework/Picture.h"
#include "framework/PopupMenu.h"
#include "framework/ProgressBar.h"
#include "framework/Seams.h"
#include "framework/TextField.h"
#include "framework/Timer.h"
#include "mainwindow/WindowUpload.h"
#include "common/DesktopOpen.h"
#include "common/CanvasRadioButton.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/StaticTextLink.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/MainWindowFixture.h"
#include "support/Pump.h"

#include <algorithm>
#include <string>
#include <vector>

using testsupport::MainWindowFixture;

namespace {

// The login test compares this list with the names in window->controls(), in order and whole. A
// control that is added, dropped, renamed or created at another moment fails that test until the
// list follows, and this holds for sockets and timers as much as for what the user sees.
const std::vector<std::string> kCreationOrder = {
    "ListBoxPath", "StaticTextDrag", "StaticTextTitle", "BevelButtonUpload", "StaticTextProgress",
    "ProgressBarProgress", "BevelButtonImportFolder", "BevelButtonImportFiles", "BevelButtonRemove",
    "StaticTextLogin", "StaticTextLogin1", "StaticTextLogin2", "TextFieldAcctNo", "TextFieldPassword",
    "BevelButtonLogin", "RadioButtonNewEvent", "RadioButtonSelectEvent", "StaticTextDrag1", "StaticTextLogin11",
    "TextFieldEventName", "StaticTextLogin111", "PopupMenuCollection", "StaticTextStep2",
    "RadioButtonNewCollection", "StaticTextDrag11", "StaticTextLogin1112", "TextFieldCollectionName",
    "RadioButtonSelectCollection", "StaticTextLinkForgot", "StaticTextLinkRegister",
    "CanvasLogo", "StaticTextDrag111", "RadioButtonBuildCollection", "BevelButtonAddEvent",
    "BevelButtonAddCollection", "HTTPSocketVersion", "DownloadSocket", "Timer1", "Timer2", "HTTPSocketLogin",
    "HTTPSocketGetEvents", "HTTPSocketGetCols", "HTTPSocketAddEvent", "HTTPSocketAddCol", "spaceTest",
    "BevelButtonAddNewEvent", "BevelButtonAddNewCol", "PopupMenuEvents", "StaticTextTitle1", "HTTPSocketEventName",
    "HTTPSocketColName", "spaceTestResume", "HTTPSocketColName1", "HTTPSocketEventFavName",
    "HTTPSocketEventAllName", "StaticTextStep3", "LabelDownload", "PopupMenuGroup", "BevelButtonAddNewGroup",
    "HTTPSocketGetCats",
    "HTTPSocketAddCat", "HTTPSocketCatName", "HTTPSocketCatName1", "HTTPSocketDebugSignature",
    "HTTPSocketSignature", "labelCollection", "labelCategory", "labelEvent", "Line3", "Line2",
};

// Each name must be found through control(name) as a RectControl that is invisible and placed past
// the window's right edge. The names stand in kCreationOrder too, so a control renamed in the
// window has to be renamed in both lists.
const std::vector<std::string> kHiddenBlocks = {
    "StaticTextTitle", "StaticTextLogin", "StaticTextLinkRegister", "StaticTextLogin1", "TextFieldAcctNo",
    "StaticTextLogin2", "TextFieldPassword", "StaticTextLinkForgot", "BevelButtonLogin",
    "StaticTextDrag1", "RadioButtonNewEvent", "StaticTextLogin11", "TextFieldEventName", "BevelButtonAddEvent",
    "RadioButtonSelectEvent", "StaticTextDrag11", "StaticTextDrag111", "RadioButtonNewCollection",
    "StaticTextLogin1112", "TextFieldCollectionName", "BevelButtonAddCollection", "RadioButtonSelectCollection",
    "RadioButtonBuildCollection",
};

// The casts are made on the address, so a control of another class gives a null pointer and the
// next class is tried; a cast on the reference would throw instead. Labels and progress bars match
// none of these classes and are left out of the enabled inputs.
bool isInputControl(const framework::RectControl& control)
{
    return dynamic_cast<const framework::PopupMenu*>(&control) || dynamic_cast<const framework::BevelButton*>(&control)
           || dynamic_cast<const framework::TextField*>(&control) || dynamic_cast<const framework::Listbox*>(&control)
           || dynamic_cast<const framework::Canvas*>(&control);
}

// A window of the main window's size and menu bar, placed by hand: where it
// reports itself is where the main window must report itself.
class ReferenceWindow final : public framework::Window {
protected:
    void Layout() override
    {
        setMenuBar(MenuBar1::ImplicitInstance());
        applyWindowProperties({{"Width", 539}, {"Height", 687}, {"Resizeable", false}, {"MaximizeButton", false}});
    }
};

// A window may report another place than the one it was given, so the expected numbers are not
// compared with the main window directly. They go through the setters of a reference window first,
// and the two reports are compared.
void expectPlacedLike(const WindowUpload& window, int left, int top)
{
    auto reference = framework::Window::create<ReferenceWindow>();
    reference->setLeft(left);
    reference->setTop(top);
    EXPECT_EQ(window.Left(), reference->Left());
    EXPECT_EQ(window.Top(), reference->Top());
    // The reference is closed here so that it does not stay open beside the window under test for
    // the rest of the case.
    reference->Close();
}

} // namespace

class MainWindowTest : public MainWindowFixture {};

// The place comes from the screen and the form: (1440 - 539) / 2 = 450.5 from the left, and (900 -
// 687) / 2 = 106.5 less the twenty pixels = 86.5 from the top.
TEST_F(MainWindowTest, LoginOpensTheFixedFormCentredTwentyPixelsHighWithTheLoginCommandOff)
{
    auto window = logIn();

    EXPECT_EQ(activeUploadWindow, window);
    EXPECT_EQ(window->Title(), "Upload to Venmarch Plinthway");
    EXPECT_EQ(window->Width(), 539);
    EXPECT_EQ(window->Height(), 687);
    // 1440 x 900: 450.5 and 86.5, cut to whole pixels.
    expectPlacedLike(*window, 450, 86);
    // The assertion stops the test if the menu item is missing, since the next line dereferences
    // it. The command is off as long as the window is open and must be available again once it has
    // closed, which the last line of the test checks.
    ASSERT_TRUE(window->FileLoginToVenmarchPlinthway());
    EXPECT_FALSE(window->FileLoginToVenmarchPlinthway()->isAvailable());

    std::vector<std::string> names;
    for (const auto& control : window->controls())
        names.push_back(control->Name());
    EXPECT_EQ(names, kCreationOrder);

    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_FALSE(window->Timer2->Enabled());
    EXPECT_FALSE(window->LabelDownload->Visible());
    EXPECT_FALSE(window->BevelButtonUpload->Enabled()) << "initialize disables Upload";

    // Only the event choice, its New button and the logo take input before an event is chosen.
    std::vector<std::string> enabledInputs;
    // The cast gives null for a control that is no RectControl, and such a control is passed over.
    // The others count only when they are visible, enabled and of an input class at once, so a
    // hidden field that is still enabled does not show up.
    for (const auto& control : window->controls()) {
        auto rect = std::dynamic_pointer_cast<framework::RectControl>(control);
        if (rect && rect->Visible() && rect->Enabled() && isInputControl(*rect))
            enabledInputs.push_back(rect->Name());
    }
    // The names come in creation order, not in the order seen on the form: the logo is created
    // before the New button, and that before the events menu.
    EXPECT_EQ(enabledInputs, (std::vector<std::string>{"CanvasLogo", "BevelButtonAddNewEvent", "PopupMenuEvents"}));

    // Closing clears the global activeUploadWindow and gives the login command back. The local
    // handle still reaches the closed window, so its menu item can be read afterwards.
    EXPECT_TRUE(window->Close());
    EXPECT_EQ(activeUploadWindow, nullptr);
    EXPECT_TRUE(window->FileLoginToVenmarchPlinthway()->isAvailable());
}

// Here (1280 - 539) / 2 = 370.5 and (800 - 687) / 2 - 20 = 36.5, again cut to 370 and 36. The
// screen size is set before the login because the window takes its place while it opens.
TEST_F(MainWindowTest, CentringFollowsTheMainScreen)
{
    framework::Seams::instance().screenWidth = 1280;
    framework::Seams::instance().screenHeight = 800;
    auto window = logIn();
    expectPlacedLike(*window, 370, 36);
}

TEST_F(MainWindowTest, HiddenBlocksExistWiredButOutOfSightWithTheirOpenCaptionsAndGroups)
{
    auto window = logIn();

    for (const auto& name : kHiddenBlocks) {
        // The look-up by name gives a general control, so it is narrowed before its place can be
        // read. A name the window does not know gives null and ends the test with that name in the
        // message.
        auto control = std::dynamic_pointer_cast<framework::RectControl>(window->control(name));
        ASSERT_TRUE(control) << name;
        EXPECT_FALSE(control->Visible()) << name;
        // 539 is the width of the window. A control whose left edge is there or further right lies
        // wholly outside the form, so it would stay out of sight even if something made it
        // visible.
        EXPECT_GE(control->Left(), 539) << name;
    }

    EXPECT_EQ(window->RadioButtonNewEvent->caption, "New Event");
    EXPECT_EQ(window->RadioButtonSelectEvent->caption, "Select an existing event");
    EXPECT_EQ(window->RadioButtonNewCollection->caption, "New Collection");
    EXPECT_EQ(window->RadioButtonSelectCollection->caption, "Select an existing collection");
    EXPECT_EQ(window->RadioButtonBuildCollection->caption, "Build Collections from Folder Names");
    // The peers of a radio button are the others of its group, without the button itself. The
    // event pair and the three collection choices are separate groups, so a choice in one must not
    // be wired to the other.
    EXPECT_EQ(window->RadioButtonNewEvent->peers(),
              (std::vector<std::shared_ptr<CanvasRadioButton>>{window->RadioButtonSelectEvent}));
    EXPECT_EQ(window->RadioButtonBuildCollection->peers(),
              (std::vector<std::shared_ptr<CanvasRadioButton>>{window->RadioButtonNewCollection,
                                                               window->RadioButtonSelectCollection}));
    // No button of either group starts switched on; the window leaves the choice open until
    // something sets it.
    for (auto* button : {window->RadioButtonNewEvent.get(), window->RadioButtonSelectEvent.get(),
                         window->RadioButtonNewCollection.get(), window->RadioButtonSelectCollection.get(),
                         window->RadioButtonBuildCollection.get()})
        EXPECT_FALSE(button->Value) << button->Name();

    EXPECT_TRUE(window->StaticTextLogin111->Transparent());
    EXPECT_TRUE(window->StaticTextLogin->Transparent());
    EXPECT_TRUE(window->StaticTextDrag111->Transparent());
    EXPECT_EQ(window->StaticTextLinkRegister->url, service().siteUrl() + "/registration/");
}

TEST_F(MainWindowTest, UploadIsAvailableOnlyWithRowsAndALogin)
{
    auto window = logIn();
    struct Case {
        int rows;
        bool loggedIn;
        bool enabled;
    };
    // The four cases cover each pairing of rows or no rows with a login or none. Only rows and a
    // login together enable the button, and a single row is enough.
    for (const Case c : {Case{0, true, false}, Case{2, false, false}, Case{1, true, true}, Case{0, false, false}}) {
        // One window serves all the cases, so the rows of the case before have to go first.
        window->ListBoxPath->DeleteAllRows();
        for (int i = 0; i < c.rows; ++i)
            window->ListBoxPath->AddRow("", "image.jpg", "/photos/image.jpg");
        window->loggedIn = c.loggedIn;
        // The button is first put in the opposite state. Without this a case could pass because
        // the button already stood right and enableUpload() did nothing.
        window->BevelButtonUpload->setEnabled(!c.enabled);
        window->enableUpload();
        EXPECT_EQ(window->BevelButtonUpload->Enabled(), c.enabled) << c.rows << " rows, logged in " << c.loggedIn;
    }
}

TEST_F(MainWindowTest, TheLogoLinksToTheServiceHomePage)
{
    auto window = logIn();
    auto& logo = *window->CanvasLogo;

    logo.MouseEnter(5, 5);
    EXPECT_EQ(logo.mouseCursor(), framework::MouseCursor::FingerPointer);
    EXPECT_EQ(logo.HelpTag(), service().webUrl());

    // The click returns false whether or not the address could be opened; the result shows only in
    // the recorded addresses and in the dialogs.
    EXPECT_FALSE(logo.MouseDown(5, 5));
    EXPECT_EQ(framework::Launcher::shownURLs(), (std::vector<std::string>{service().webUrl()}));
    EXPECT_TRUE(testsupport::DialogExpectations::shown().empty());

    // Without a browser the address is shown, to be opened by hand.
    framework::Launcher::setShowURLHook([](const std::string&) { return false; });
    // The answer has to be waiting before the click, because the click itself raises the dialog
    // and needs the answer to get past it.
    testsupport::DialogExpectations::answer(framework::DialogAnswer::ok());
    EXPECT_FALSE(logo.MouseDown(5, 5));
    ASSERT_EQ(testsupport::DialogExpectations::shownMessages().size(), 1u);
    EXPECT_EQ(testsupport::DialogExpectations::shownMessages().front(),
              std::string(DesktopOpen::kAddressNotOpened) + "\n\n" + service().webUrl());

    logo.MouseExit(500, 5);
    EXPECT_EQ(logo.mouseCursor(), framework::MouseCursor::Standard);
    EXPECT_EQ(logo.HelpTag(), "");

    // The logo is scaled to whatever the canvas's context measures: drawn
    // twice as wide, its right edge lies twice as far out.
    const auto rightEdge = [&](int width) {
        // The canvas is painted into a picture of the asked width and its own height. The picture
        // is cleared first, so a pixel that is not transparent afterwards was put there by Paint.
        auto painted = framework::Picture::create(width, logo.Height());
        painted->Graphics().ClearRect(0, 0, painted->Width(), painted->Height());
        logo.Paint(painted->Graphics(), {});
        // Minus one stands for a picture on which nothing was drawn. The assertion that the normal
        // edge is above zero catches that case, where comparing two blank pictures would prove
        // nothing.
        int rightmost = -1;
        for (int x = 0; x < painted->Width(); ++x)
            for (int y = 0; y < painted->Height(); ++y)
                if (painted->Alpha(x, y) > 0)
                    rightmost = std::max(rightmost, x);
        return rightmost;
    };
    const int normal = rightEdge(logo.Width());
    ASSERT_GT(normal, 0) << "the logo is drawn";
    // Scaling rounds to whole pixels and softens edges, so four pixels of difference are allowed.
    // With a normal edge at 100, anything from 196 to 204 passes.
    EXPECT_NEAR(rightEdge(2 * logo.Width()), 2 * normal, 4);
}

TEST_F(MainWindowTest, ASecondLoginReusesTheOpenWindowAndItsState)
{
    auto first = logIn();
    // The replies to the first login must be in before the state is marked, or a late one could
    // change what the second login is compared with.
    waitForLoginReplies(*first);
    first->finaleventId = 5;

    auto second = logIn("1001");
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->finaleventId, 5);
    // Policy and signature are emptied at the second login and fetched anew, while the chosen
    // event id of 5 stays. They are read here before waiting, as the new replies would fill the
    // policy again.
    EXPECT_EQ(second->policy, "");
    EXPECT_EQ(second->signature, "");
    waitForLoginReplies(*second);
    EXPECT_FALSE(second->policy.empty());
}

TEST_F(MainWindowTest, TheHiddenCreationBlockTakesOnlyAPositiveIdAsANewEvent)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    // The handler is called directly with a made-up reply and no headers, so nothing is asked of
    // the service and the reply text alone decides the result.
    const framework::InternetHeaders none;

    // One answer for each of the three refused replies: a text, zero and a negative number. Each
    // raises the error message and leaves the three rows of the menu as they were.
    testsupport::DialogExpectations::answer(
        {framework::DialogAnswer::ok(), framework::DialogAnswer::ok(), framework::DialogAnswer::ok()});
    for (const char* reply : {"Error: name taken", "0", "-4"}) {
        window->TextFieldEventName->setText("X & Y");
        window->HTTPSocketAddEvent_PageReceived("", 200, none, reply);
        EXPECT_EQ(window->PopupMenuEvents->ListCount(), 3) << reply;
    }
    EXPECT_EQ(testsupport::DialogExpectations::shownMessages(),
              (std::vector<std::string>(3, "Error creating New Event.")));

    // White space alone adds no row either, and no dialog answer is queued for it.
    window->HTTPSocketAddEvent_PageReceived("", 200, none, " \n");
    EXPECT_EQ(window->PopupMenuEvents->ListCount(), 3);

    // The name of the new row is taken from the text field, which still holds "X & Y" from the
    // last refused reply. The line end after 42 does not keep the id from being read.
    window->HTTPSocketAddEvent_PageReceived("", 200, none, "42\n");
    ASSERT_EQ(window->PopupMenuEvents->ListCount(), 4);
    // The ampersand is doubled on its way into the menu, so the row text is not the name as typed.
    // The id travels separately in the row's tag, and index 3 is the fourth row, the one just
    // added.
    EXPECT_EQ(window->PopupMenuEvents->List(3), "X && Y");
    EXPECT_EQ(window->PopupMenuEvents->RowTag(3).toInt(), 42);
    EXPECT_EQ(window->PopupMenuEvents->ListIndex(), 3);
    EXPECT_TRUE(window->RadioButtonSelectEvent->Value);
    EXPECT_FALSE(window->RadioButtonNewEvent->Value);
    EXPECT_EQ(window->TextFieldEventName->Text(), "");
    EXPECT_FALSE(window->TextFieldEventName->Visible()) << "the block stays hidden";
}
