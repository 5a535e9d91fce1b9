// The main window's form: the window settings, one settings table per control
// in creation order (which is also the tab order), and the wiring of every
// handled control event to the method named after control and event: the
// window's own, or that of the part above the window that the event is for.

#include "mainwindow/WindowUpload.h"

#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Line.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/ProgressBar.h"
#include "framework/TextField.h"
#include "framework/Timer.h"
#include "mainwindow/LaunchForMainWindow.h"
#include "mainwindow/ResumeForMainWindow.h"
#include "common/CanvasRadioButton.h"
#include "common/MenuBar1.h"
#include "common/StaticTextLink.h"

#include <string>
#include <type_traits>
#include <utility>

using framework::bindWeak;
using framework::Color;
using framework::PropertyTable;

namespace {

// Every text in the window is set in Verdana at the given pixel size; the
// size comes before the rest of a control's settings.
PropertyTable text(double size, PropertyTable settings)
{
    // The font entries lead and the caller's settings follow in their own order. Entries are
    // appended, not merged, so a key given in both places would stand in the table twice.
    PropertyTable table{{"TextFont", std::string("Verdana")}, {"TextSize", size}};
    // The settings came in by value, so their entries can be moved out instead of copied.
    table.insert(table.end(), std::make_move_iterator(settings.begin()), std::make_move_iterator(settings.end()));
    return table;
}

// The three step captions' neighbours keep the framework's default size.
PropertyTable defaultSizeText(PropertyTable settings)
{
    PropertyTable table{{"TextFont", std::string("Verdana")}};
    table.insert(table.end(), std::make_move_iterator(settings.begin()), std::make_move_iterator(settings.end()));
    return table;
}

// The common look of the window's push buttons; callers choose only place, caption, visibility and
// whether the button starts enabled. The table is returned by value, so a caller can add entries
// of its own before creating the control, as BevelButtonRemove does with its help tag.
PropertyTable bevelButton(int left, int top, int width, int height, const char* caption, bool visible, bool enabled)
{
    return text(10, {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
                     {"Caption", std::string(caption)}, {"ButtonType", 0}, {"Bevel", 0}, {"IconAlign", 0},
                     {"CaptionAlign", 3}, {"CaptionPlacement", 1}, {"CaptionDelta", 0}, {"HasMenu", 0},
                     {"HasBackColor", false}, {"Value", false}, {"AcceptFocus", false},
                     {"Visible", visible}, {"Enabled", enabled}});
}

// Visible is fixed to false, so a field made here stays unseen until other code shows it. The
// password flag is set for TextFieldPassword alone; the account, event and collection names are
// entered as plain text.
PropertyTable textField(int left, int top, int width, int height, bool password, bool enabled)
{
    return text(10, {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
                     {"Border", true}, {"BackColor", Color::fromRgb(0xFFFFFF)},
                     {"TextColor", Color::fromRgb(0x000000)}, {"Text", std::string()}, {"CueText", std::string()},
                     {"LimitText", 0}, {"ReadOnly", false}, {"Password", password}, {"TextAlign", 0},
                     {"Visible", false}, {"Enabled", enabled}});
}

// The three menus share one width and height and differ only in place and in whether they start
// enabled. They are created without rows; the lists arrive later, through methods such as
// fillFromListReply.
PropertyTable popupMenu(int left, int top, bool enabled)
{
    return text(10, {{"Left", left}, {"Top", top}, {"Width", 234}, {"Height", 20},
                     {"InitialValue", std::string()}, {"ListIndex", 0}, {"Visible", true}, {"Enabled", enabled}});
}

// A plain HTTP client: no preset host, port or proxy, so each request's URL
// names its host.
const PropertyTable& plainClient()
{
    // Built on the first call and then shared by reference. A socket that needs a further setting
    // must work on a copy, as DownloadSocket does.
    static const PropertyTable table{{"Address", std::string()}, {"Port", 0}, {"httpProxyAddress", std::string()},
                                     {"httpProxyPort", 0}, {"yield", false}};
    return table;
}

// Binds a control's event to the handler of one of the window's parts. The
// call goes through the window, which stays alive while its part acts on it,
// as it does while one of its own handlers runs; once the window is gone, or
// when it has no such part, the event does nothing.
template <class Part, class R, class... Args>
std::function<R(Args...)> bindPart(const std::shared_ptr<WindowUpload>& window,
                                   const std::shared_ptr<Part>& (WindowUpload::*part)() const,
                                   R (Part::*handler)(Args...))
{
    // The handler is stored in a control that the window itself holds. A shared pointer captured
    // here would close a circle of ownership and keep the window from ever being freed; a weak one
    // leaves its lifetime alone.
    std::weak_ptr<WindowUpload> weak = window;
    return [weak, part, handler](Args... args) -> R {
        // The part is looked up when the event arrives, not when it is bound, so the handler
        // reaches the part the window has at that moment. The locked pointer lasts until the
        // handler returns, so the window cannot be destroyed in the middle of the call.
        if (const auto self = weak.lock())
            if (const auto& held = ((*self).*part)())
                return ((*held).*handler)(std::forward<Args>(args)...);
        // Reached when the window is gone or has no such part. A handler with a result then
        // answers with that type's empty value, for example false for a bool; a void handler just
        // ends.
        if constexpr (!std::is_void_v<R>)
            return R{};
    };
}

// Fixes the accessor, so that a connection names only the handler. Return type and arguments are
// deduced from the handler's pointer, which works for a non-const method with a single overload; a
// const or overloaded one does not match this form.
template <class R, class... Args>
std::function<R(Args...)> toLaunch(const std::shared_ptr<WindowUpload>& window,
                                   R (LaunchForMainWindow::*handler)(Args...))
{
    return bindPart(window, &WindowUpload::launchFlow, handler);
}

// The same for the part that runs the resume check. In a window without that part, the replies and
// errors of the sockets bound this way are dropped.
template <class R, class... Args>
std::function<R(Args...)> toResume(const std::shared_ptr<WindowUpload>& window,
                                   R (ResumeForMainWindow::*handler)(Args...))
{
    return bindPart(window, &WindowUpload::resumeCheck, handler);
}

} // namespace

// The shared pointer comes back typed as a base class, and the cast restores the window's own
// type. The window must already be owned by a shared pointer: called from the constructor,
// shared_from_this would throw. That is why the controls are created and bound in a separate step.
std::shared_ptr<WindowUpload> WindowUpload::self()
{
    return std::static_pointer_cast<WindowUpload>(shared_from_this());
}

void WindowUpload::Layout()
{
    setMenuBar(MenuBar1::ImplicitInstance());
    // The window keeps one size, so the controls below are placed by fixed coordinates. Its width
    // of 539 matters when reading them: a control whose Left is 574 or more lies beyond the right
    // edge, and the ones placed there are also created hidden.
    applyWindowProperties({
        {"Width", 539}, {"Height", 687},
        {"MinWidth", 64}, {"MinHeight", 64}, {"MaxWidth", 32000}, {"MaxHeight", 32000},
        {"Resizeable", false}, {"LiveResize", false},
        {"Frame", 0}, {"Placement", 0},
        {"Title", std::string("Upload to Venmarch Plinthway")},
        {"HasBackColor", true}, {"BackColor", Color::fromRgb(0xFFFFFF)},
        {"Composite", false}, {"Visible", true},
        {"CloseButton", true}, {"MinimizeButton", true}, {"MaximizeButton", false},
        {"FullScreenButton", false}, {"FullScreen", false},
        {"MenuBarVisible", true}, {"MacProcID", 0},
    });
    AddMenuHandlers();
}

void WindowUpload::CreateControls()
{
    // First, since the controls' Open events reach the parts.
    makeParts();
    // Moving an addControl call within or between these three methods changes where the Tab key
    // goes next. It can also break a control that refers to an earlier one, as StaticTextDrag does
    // with its parent list.
    CreateControls0();
    CreateControls1();
    CreateControls2();
}

void WindowUpload::CreateControls0()
{
    // A strong pointer for the length of this method only; toLaunch and toResume store a weak one
    // made from it.
    const auto me = self();

    // The tab in the initial value separates the two headings, and the widths "15,290" give a
    // narrow column for the type and a wide one for the file, 305 of the 332 pixels in all. The
    // list starts disabled and waits for enableStepThree.
    ListBoxPath = addControl<framework::Listbox>("ListBoxPath", text(12, {
        {"Left", 43}, {"Top", 405}, {"Width", 332}, {"Height", 154},
        {"ColumnCount", 2}, {"ColumnWidths", std::string("15,290")},
        {"HasHeading", true}, {"InitialValue", std::string("Type\tFile")}, {"HeadingIndex", -1},
        {"SelectionType", 1}, {"RequiresSelection", false}, {"ColumnsResizable", true},
        {"ScrollBarVertical", true}, {"ScrollBarHorizontal", false}, {"AutoHideScrollbars", true},
        {"GridLinesHorizontal", 0}, {"GridLinesVertical", 0}, {"DefaultRowHeight", -1},
        {"Border", true}, {"UseFocusRing", false}, {"Hierarchical", false},
        {"EnableDrag", false}, {"EnableDragReorder", false},
        {"Visible", true}, {"Enabled", false},
    }));
    // What happens inside the list is handled by the launch part, while the window enables the
    // list and, while uploads run, empties it when the choice changes. A change to how rows are
    // stored therefore concerns both classes.
    ListBoxPath->CellTextPaint.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_CellTextPaint));
    // Connected after addControl has returned, so the handler can only see an Open event raised
    // later than the creation itself. The same holds for the other Open handlers in these methods.
    ListBoxPath->Open.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_Open));
    ListBoxPath->MouseMove.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_MouseMove));
    ListBoxPath->DropObject.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_DropObject));
    ListBoxPath->Change.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_Change));
    ListBoxPath->CellBackgroundPaint.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_CellBackgroundPaint));
    ListBoxPath->KeyDown.connect(toLaunch(me, &LaunchForMainWindow::ListBoxPath_KeyDown));

    // The parent is given by the name that the list was created with just above, so the two
    // strings must stay the same. The label lies inside the list's area: 93 to 343 across, within
    // 43 to 375, and 471 to 498 down, within 405 to 559.
    StaticTextDrag = addControl<framework::Label>("StaticTextDrag", text(10, {
        {"Left", 93}, {"Top", 471}, {"Width", 250}, {"Height", 27}, {"Parent", std::string("ListBoxPath")},
        {"Text", std::string("Drop Images Here")}, {"Bold", true}, {"TextAlign", framework::Label::AlignCenter},
        {"Multiline", false}, {"Visible", true}, {"Enabled", false},
    }));
    StaticTextDrag->Open.connect(toLaunch(me, &LaunchForMainWindow::StaticTextDrag_Open));

    StaticTextTitle = addControl<framework::Label>("StaticTextTitle", text(10, {
        {"Left", 574}, {"Top", 176}, {"Width", 349}, {"Height", 29},
        {"Text", std::string("Upload Images to Venmarch Plinthway")}, {"Bold", true},
        {"TextAlign", framework::Label::AlignCenter}, {"Visible", false}, {"Enabled", true},
    }));

    // The right edge is at 496, as 418 plus 78, in line with the import and remove buttons, which
    // start at 401 and are 95 wide. Unlike those, this button is created enabled.
    BevelButtonUpload = addControl<framework::BevelButton>("BevelButtonUpload",
                                                           bevelButton(418, 628, 78, 22, "Upload", true, true));
    BevelButtonUpload->Action.connect(toLaunch(me, &LaunchForMainWindow::BevelButtonUpload_Action));

    StaticTextProgress = addControl<framework::Label>("StaticTextProgress", text(10, {
        {"Left", 20}, {"Top", 600}, {"Width", 349}, {"Height", 23},
        {"Text", std::string()}, {"Visible", false}, {"Enabled", true},
    }));

    // With a maximum of 100, the value reads as a percentage. The bar and the text above it are
    // created hidden and take no part in the form until something is under way.
    ProgressBarProgress = addControl<framework::ProgressBar>("ProgressBarProgress", {
        {"Left", 20}, {"Top", 628}, {"Width", 349}, {"Height", 20},
        {"Value", 0}, {"Maximum", 100}, {"Visible", false}, {"Enabled", true},
    });

    // Both import buttons start disabled and are switched on by enableStepThree, once an event,
    // collection or category has been chosen.
    BevelButtonImportFolder = addControl<framework::BevelButton>(
        "BevelButtonImportFolder", bevelButton(401, 404, 95, 22, "Import Folder", true, false));
    BevelButtonImportFolder->Action.connect(toLaunch(me, &LaunchForMainWindow::BevelButtonImportFolder_Action));

    BevelButtonImportFiles = addControl<framework::BevelButton>(
        "BevelButtonImportFiles", bevelButton(401, 438, 95, 22, "Import File(s)", true, false));
    BevelButtonImportFiles->Action.connect(toLaunch(me, &LaunchForMainWindow::BevelButtonImportFiles_Action));

    auto removeSettings = bevelButton(401, 470, 95, 22, "Remove", true, false);
    // The help tag is not among the settings that the buttons share, so it is added to this
    // button's own table before the control is created. This button also starts disabled, and
    // enableStepThree does not touch it.
    removeSettings.push_back({"HelpTag", std::string("Remove the selected files(s)")});
    BevelButtonRemove = addControl<framework::BevelButton>("BevelButtonRemove", removeSettings);
    BevelButtonRemove->Action.connect(toLaunch(me, &LaunchForMainWindow::BevelButtonRemove_Action));

    // From here to the login button, the controls are hidden and start at 574 or further right,
    // outside the window's width of 539. Setting one visible is not enough to bring it into view;
    // the window's width or the control's position has to change as well.
    StaticTextLogin = addControl<framework::Label>("StaticTextLogin", text(10, {
        {"Left", 574}, {"Top", 199}, {"Width", 289}, {"Height", 31},
        {"Text", std::string("Login with your Venmarch Account")}, {"Bold", true},
        {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLogin->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin_Open));

    StaticTextLogin1 = addControl<framework::Label>("StaticTextLogin1", text(10, {
        {"Left", 574}, {"Top", 225}, {"Width", 68}, {"Height", 31},
        {"Text", std::string("Account No. : ")}, {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLogin1->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin1_Open));

    StaticTextLogin2 = addControl<framework::Label>("StaticTextLogin2", text(10, {
        {"Left", 574}, {"Top", 253}, {"Width", 68}, {"Height", 31},
        {"Text", std::string("Password : ")}, {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLogin2->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin2_Open));

    TextFieldAcctNo = addControl<framework::TextField>("TextFieldAcctNo", textField(654, 227, 269, 22, false, true));
    TextFieldPassword = addControl<framework::TextField>("TextFieldPassword",
                                                         textField(654, 259, 269, 22, true, true));

    // Ends at 923, as 845 plus 78, level with the two entry fields above it, which start at 654
    // and are 269 wide.
    BevelButtonLogin = addControl<framework::BevelButton>("BevelButtonLogin",
                                                          bevelButton(845, 286, 78, 22, "Login", false, true));
    BevelButtonLogin->Action.connect(bindWeak(me, &WindowUpload::BevelButtonLogin_Action));

    // addRadioButton gives the button its look and leaves it hidden and unselected, but connects
    // nothing; each radio button's events are bound here, next to its creation.
    RadioButtonNewEvent = addRadioButton("RadioButtonNewEvent", 581, 344, 349, 20, "Create New Event");
    RadioButtonNewEvent->Action.connect(bindWeak(me, &WindowUpload::RadioButtonNewEvent_Action));
    RadioButtonNewEvent->Open.connect(bindWeak(me, &WindowUpload::RadioButtonNewEvent_Open));

    RadioButtonSelectEvent = addRadioButton("RadioButtonSelectEvent", 581, 429, 349, 20, "Select an existing event");
    RadioButtonSelectEvent->Action.connect(bindWeak(me, &WindowUpload::RadioButtonSelectEvent_Action));
    RadioButtonSelectEvent->Open.connect(bindWeak(me, &WindowUpload::RadioButtonSelectEvent_Open));

    StaticTextDrag1 = addControl<framework::Label>("StaticTextDrag1", text(10, {
        {"Left", 794}, {"Top", 135}, {"Width", 102}, {"Height", 31},
        {"Text", std::string("OR")}, {"Bold", true}, {"TextAlign", framework::Label::AlignCenter},
        {"Visible", false}, {"Enabled", true},
    }));
    StaticTextDrag1->Open.connect(bindWeak(me, &WindowUpload::StaticTextDrag1_Open));

    StaticTextLogin11 = addControl<framework::Label>("StaticTextLogin11", text(10, {
        {"Left", 581}, {"Top", 376}, {"Width", 100}, {"Height", 31},
        {"Text", std::string("Name of event :")}, {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLogin11->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin11_Open));

    // Disabled as well as hidden, unlike the two login fields, so it needs both settings changed
    // before anything can be typed. TextFieldCollectionName and the two "Add" buttons start the
    // same way.
    TextFieldEventName = addControl<framework::TextField>("TextFieldEventName",
                                                          textField(703, 378, 224, 22, false, false));

    // Despite its name, this is the caption of the first step and belongs to the visible form. It
    // is enabled from the start, whereas the captions of steps 2 and 3 are created disabled and
    // switched on as the user gets that far.
    StaticTextLogin111 = addControl<framework::Label>("StaticTextLogin111", text(12, {
        {"Left", 19}, {"Top", 67}, {"Width", 216}, {"Height", 31},
        {"Text", std::string("STEP #1 - SELECT AN EVENT")}, {"Bold", true}, {"Visible", true}, {"Enabled", true},
    }));
    StaticTextLogin111->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin111_Open));

    // Disabled until an event is chosen, because the collections listed here are those of one
    // event.
    PopupMenuCollection = addControl<framework::PopupMenu>("PopupMenuCollection", popupMenu(141, 237, false));
    PopupMenuCollection->Change.connect(bindWeak(me, &WindowUpload::PopupMenuCollection_Change));
    // The handler reads PopupMenuEvents and sets PopupMenuGroup, both of which are created only in
    // CreateControls1. It therefore relies on the Open event being raised after all the controls
    // exist, not while this one is being added.
    PopupMenuCollection->Open.connect(bindWeak(me, &WindowUpload::PopupMenuCollection_Open));

    // Choosing an event does not switch this caption on by itself; it waits until a collection or
    // category list has arrived for that event, and goes off again when the choice returns to the
    // prompt.
    StaticTextStep2 = addControl<framework::Label>("StaticTextStep2", text(12, {
        {"Left", 19}, {"Top", 183}, {"Width", 396}, {"Height", 31},
        {"Text", std::string("STEP #2 - SELECT A COLLECTION AND IMAGE CATEGORY")}, {"Bold", true},
        {"Visible", true}, {"Enabled", false},
    }));
    StaticTextStep2->Open.connect(bindWeak(me, &WindowUpload::StaticTextStep2_Open));

    RadioButtonNewCollection = addRadioButton("RadioButtonNewCollection", 574, 480, 349, 20, "Create New Collection");
    RadioButtonNewCollection->Action.connect(bindWeak(me, &WindowUpload::RadioButtonNewCollection_Action));
    RadioButtonNewCollection->Open.connect(bindWeak(me, &WindowUpload::RadioButtonNewCollection_Open));

    StaticTextDrag11 = addControl<framework::Label>("StaticTextDrag11", text(10, {
        {"Left", 1102}, {"Top", 374}, {"Width", 88}, {"Height", 25},
        {"Text", std::string("OR")}, {"Bold", true}, {"TextAlign", framework::Label::AlignCenter},
        {"Visible", false}, {"Enabled", true},
    }));
    StaticTextDrag11->Open.connect(bindWeak(me, &WindowUpload::StaticTextDrag11_Open));

    StaticTextLogin1112 = addControl<framework::Label>("StaticTextLogin1112", text(10, {
        {"Left", 578}, {"Top", 504}, {"Width", 114}, {"Height", 31},
        {"Text", std::string("Name of collection :")}, {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLogin1112->Open.connect(bindWeak(me, &WindowUpload::StaticTextLogin1112_Open));

    TextFieldCollectionName = addControl<framework::TextField>("TextFieldCollectionName",
                                                               textField(697, 506, 227, 22, false, false));

    RadioButtonSelectCollection = addRadioButton("RadioButtonSelectCollection", 612, 585, 349, 20,
                                                 "Select an existing collection");
    RadioButtonSelectCollection->Action.connect(bindWeak(me, &WindowUpload::RadioButtonSelectCollection_Action));
    RadioButtonSelectCollection->Open.connect(bindWeak(me, &WindowUpload::RadioButtonSelectCollection_Open));

    StaticTextLinkForgot = addControl<StaticTextLink>("StaticTextLinkForgot", text(10, {
        {"Left", 574}, {"Top", 286}, {"Width", 244}, {"Height", 20},
        {"Text", std::string("Forgotten Account No./Password? Click here")}, {"Visible", false}, {"Enabled", true},
    }));
    // This link's click is handled by the window. For StaticTextLinkRegister, below, the window
    // binds only the Open event and leaves the click to the link itself.
    StaticTextLinkForgot->MouseDown.connect(bindWeak(me, &WindowUpload::StaticTextLinkForgot_MouseDown));

    StaticTextLinkRegister = addControl<StaticTextLink>("StaticTextLinkRegister", text(10, {
        {"Left", 770}, {"Top", 202}, {"Width", 150}, {"Height", 20},
        {"Text", std::string("Sign Up")}, {"TextAlign", framework::Label::AlignRight},
        {"Visible", false}, {"Enabled", true},
    }));
    StaticTextLinkRegister->Open.connect(bindWeak(me, &WindowUpload::StaticTextLinkRegister_Open));
}

void WindowUpload::CreateControls1()
{
    const auto me = self();

    CanvasLogo = addControl<framework::Canvas>("CanvasLogo", {
        {"Left", 67}, {"Top", 15}, {"Width", 386}, {"Height", 30},
        {"Transparent", true}, {"EraseBackground", true}, {"AcceptFocus", false},
        {"Visible", true}, {"Enabled", true},
    });
    // The canvas is given no picture in its settings; what it shows is drawn by this handler each
    // time it has to be painted.
    CanvasLogo->Paint.connect(bindWeak(me, &WindowUpload::CanvasLogo_Paint));
    CanvasLogo->MouseDown.connect(bindWeak(me, &WindowUpload::CanvasLogo_MouseDown));
    {
        // The logo's handlers take no position; the canvas reports one.
        std::weak_ptr<WindowUpload> weak = me;
        // Written out by hand because the handler's signature differs from the event's. The weak
        // pointer gives the same protection as in the other connections: an event that arrives
        // after the window is gone does nothing.
        CanvasLogo->MouseEnter.connect([weak](int, int) {
            if (auto w = weak.lock())
                w->CanvasLogo_MouseEnter();
        });
        CanvasLogo->MouseExit.connect([weak](int, int) {
            if (auto w = weak.lock())
                w->CanvasLogo_MouseExit();
        });
    }

    StaticTextDrag111 = addControl<framework::Label>("StaticTextDrag111", text(10, {
        {"Left", 973}, {"Top", 443}, {"Width", 346}, {"Height", 25},
        {"Text", std::string("OR")}, {"Bold", true}, {"TextAlign", framework::Label::AlignCenter},
        {"Visible", false}, {"Enabled", true},
    }));
    StaticTextDrag111->Open.connect(bindWeak(me, &WindowUpload::StaticTextDrag111_Open));

    RadioButtonBuildCollection = addRadioButton("RadioButtonBuildCollection", 612, 635, 349, 22,
                                                "Select an existing collection");
    RadioButtonBuildCollection->Action.connect(bindWeak(me, &WindowUpload::RadioButtonBuildCollection_Action));
    RadioButtonBuildCollection->Open.connect(bindWeak(me, &WindowUpload::RadioButtonBuildCollection_Open));

    // Ends at 927, as 849 plus 78, level with the event name field, which starts at 703 and is 224
    // wide. The collection's "Add" button lines up with its own field in the same way, at 924.
    BevelButtonAddEvent = addControl<framework::BevelButton>("BevelButtonAddEvent",
                                                             bevelButton(849, 403, 78, 22, "Add", false, false));
    BevelButtonAddEvent->Action.connect(bindWeak(me, &WindowUpload::BevelButtonAddEvent_Action));

    BevelButtonAddCollection = addControl<framework::BevelButton>(
        "BevelButtonAddCollection", bevelButton(846, 534, 78, 22, "Add", false, false));
    BevelButtonAddCollection->Action.connect(bindWeak(me, &WindowUpload::BevelButtonAddCollection_Action));

    HTTPSocketVersion = addControl<framework::HTTPSocket>("HTTPSocketVersion", plainClient());
    HTTPSocketVersion->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketVersion_PageReceived));

    // The installer is code the user is about to run: it only ever comes over TLS.
    auto downloadSettings = plainClient();
    // The table was copied from the shared one, so the added entry affects this socket alone and
    // the other clients keep their plain settings.
    downloadSettings.push_back({"Secure", true});
    DownloadSocket = addControl<framework::HTTPSocket>("DownloadSocket", downloadSettings);
    // This socket reports progress and completion instead of a received page, so the user can be
    // shown how far a long transfer has come.
    DownloadSocket->ReceiveProgress.connect(bindWeak(me, &WindowUpload::DownloadSocket_ReceiveProgress));
    DownloadSocket->DownloadComplete.connect(bindWeak(me, &WindowUpload::DownloadSocket_DownloadComplete));
    // A download that breaks off must say so rather than leave the user waiting.
    DownloadSocket->Error.connect(bindWeak(me, &WindowUpload::DownloadSocket_Error));

    // A timer in this mode fires again and again, here every 2000 milliseconds, and not just once.
    // Its action must therefore bear being called many times, also when nothing has changed since
    // the last call.
    Timer1 = addControl<framework::Timer>("Timer1", {{"Mode", framework::Timer::ModeMultiple}, {"Period", 2000}});
    Timer1->Action.connect(bindWeak(me, &WindowUpload::Timer1_Action));
    Timer2 = addControl<framework::Timer>("Timer2", {{"Mode", framework::Timer::ModeMultiple}, {"Period", 2000}});
    Timer2->Action.connect(bindWeak(me, &WindowUpload::Timer2_Action));

    // Each kind of request has a socket of its own. A reply then reaches the right handler without
    // any look at its URL, and several requests can be under way together, as the collection and
    // category lists are after an event is chosen.
    HTTPSocketLogin = addControl<framework::HTTPSocket>("HTTPSocketLogin", plainClient());
    HTTPSocketLogin->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketLogin_PageReceived));
    HTTPSocketGetEvents = addControl<framework::HTTPSocket>("HTTPSocketGetEvents", plainClient());
    HTTPSocketGetEvents->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketGetEvents_PageReceived));
    // Of the three sockets that fetch lists, this is the one whose errors are bound; the handler
    // tells the user about a timeout.
    HTTPSocketGetEvents->Error.connect(bindWeak(me, &WindowUpload::HTTPSocketGetEvents_Error));
    HTTPSocketGetCols = addControl<framework::HTTPSocket>("HTTPSocketGetCols", plainClient());
    HTTPSocketGetCols->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketGetCols_PageReceived));
    // When a reused connection turns out to be closed, the sender cannot know whether the server
    // had already acted on the request. Fetching a list again does no harm, so the list sockets
    // keep the framework's setting; a creation is different, which is why it is changed for this
    // one.
    HTTPSocketAddEvent = addControl<framework::HTTPSocket>("HTTPSocketAddEvent", plainClient());
    // A creation sent twice creates twice (the folder-name chains send theirs here too).
    HTTPSocketAddEvent->setResendOnStaleConnection(false);
    HTTPSocketAddEvent->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketAddEvent_PageReceived));
    HTTPSocketAddCol = addControl<framework::HTTPSocket>("HTTPSocketAddCol", plainClient());
    // A creation sent twice creates twice (the folder-name chains send theirs here too).
    HTTPSocketAddCol->setResendOnStaleConnection(false);
    HTTPSocketAddCol->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketAddCol_PageReceived));
    // Both outcomes go to the launch part, so it learns of a request that failed as well as of one
    // that was answered.
    spaceTest = addControl<framework::HTTPSocket>("spaceTest", plainClient());
    spaceTest->PageReceived.connect(toLaunch(me, &LaunchForMainWindow::spaceTest_PageReceived));
    spaceTest->Error.connect(toLaunch(me, &LaunchForMainWindow::spaceTest_Error));

    // Enabled from the start, even before a login; it is the click handler that asks for one. The
    // "New" buttons for collections and categories are created disabled because they need an event
    // to belong to.
    BevelButtonAddNewEvent = addControl<framework::BevelButton>("BevelButtonAddNewEvent",
                                                                bevelButton(393, 110, 60, 22, "New", true, true));
    BevelButtonAddNewEvent->Action.connect(bindWeak(me, &WindowUpload::BevelButtonAddNewEvent_Action));
    BevelButtonAddNewCol = addControl<framework::BevelButton>("BevelButtonAddNewCol",
                                                              bevelButton(396, 237, 60, 22, "New", true, false));
    BevelButtonAddNewCol->Action.connect(bindWeak(me, &WindowUpload::BevelButtonAddNewCol_Action));

    // The only one of the three menus that starts enabled, since the other two depend on its
    // choice. It is created after PopupMenuCollection although it stands above it in the window,
    // so the tab order does not follow the screen here.
    PopupMenuEvents = addControl<framework::PopupMenu>("PopupMenuEvents", popupMenu(141, 110, true));
    PopupMenuEvents->Change.connect(bindWeak(me, &WindowUpload::PopupMenuEvents_Change));

    // The box reaches from 581 to 620 and so shares some space with StaticTextProgress, which
    // begins at 600 and is hidden at first. This text is aligned to the right.
    StaticTextTitle1 = addControl<framework::Label>("StaticTextTitle1", text(10, {
        {"Left", 19}, {"Top", 581}, {"Width", 493}, {"Height", 39},
        {"Text", std::string("Images must be either JPG or TIF. Maximum size limit is 28MB per Image. ")},
        {"Multiline", true}, {"TextAlign", framework::Label::AlignRight}, {"Visible", true}, {"Enabled", true},
    }));

    // The sockets of the resume check start here and continue in CreateControls2. For each of them
    // both the reply and the error are bound, so the check is told how every one of its requests
    // ended.
    HTTPSocketEventName = addControl<framework::HTTPSocket>("HTTPSocketEventName", plainClient());
    HTTPSocketEventName->PageReceived.connect(toResume(me, &ResumeForMainWindow::HTTPSocketEventName_PageReceived));
    HTTPSocketEventName->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketEventName_Error));
    HTTPSocketColName = addControl<framework::HTTPSocket>("HTTPSocketColName", plainClient());
    HTTPSocketColName->PageReceived.connect(toResume(me, &ResumeForMainWindow::HTTPSocketColName_PageReceived));
    HTTPSocketColName->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketColName_Error));
    // Separate from spaceTest although the names are alike: this one answers to the resume part,
    // that one to the launch part, so neither receives a reply meant for the other.
    spaceTestResume = addControl<framework::HTTPSocket>("spaceTestResume", plainClient());
    spaceTestResume->PageReceived.connect(toResume(me, &ResumeForMainWindow::spaceTestResume_PageReceived));
    spaceTestResume->Error.connect(toResume(me, &ResumeForMainWindow::spaceTestResume_Error));
    HTTPSocketColName1 = addControl<framework::HTTPSocket>("HTTPSocketColName1", plainClient());
    HTTPSocketColName1->PageReceived.connect(toResume(me, &ResumeForMainWindow::HTTPSocketColName1_PageReceived));
    HTTPSocketColName1->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketColName1_Error));
    HTTPSocketEventFavName = addControl<framework::HTTPSocket>("HTTPSocketEventFavName", plainClient());
    HTTPSocketEventFavName->PageReceived.connect(
        toResume(me, &ResumeForMainWindow::HTTPSocketEventFavName_PageReceived));
    HTTPSocketEventFavName->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketEventFavName_Error));
    HTTPSocketEventAllName = addControl<framework::HTTPSocket>("HTTPSocketEventAllName", plainClient());
    HTTPSocketEventAllName->PageReceived.connect(
        toResume(me, &ResumeForMainWindow::HTTPSocketEventAllName_PageReceived));
    HTTPSocketEventAllName->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketEventAllName_Error));

    // Switched on together with the list and the import buttons by enableStepThree, so the caption
    // and the controls below it become active at the same moment.
    StaticTextStep3 = addControl<framework::Label>("StaticTextStep3", text(12, {
        {"Left", 19}, {"Top", 356}, {"Width", 289}, {"Height", 31},
        {"Text", std::string("STEP #3 - SELECT IMAGES")}, {"Bold", true}, {"Visible", true}, {"Enabled", false},
    }));
    StaticTextStep3->Open.connect(bindWeak(me, &WindowUpload::StaticTextStep3_Open));

    // A click opens the link's own address; the window handles nothing of it.
    LabelDownload = addControl<StaticTextLink>("LabelDownload", text(10, {
        {"Left", 20}, {"Top", 654}, {"Width", 259}, {"Height", 20},
        {"Text", std::string("Click here to download new version")}, {"Visible", false}, {"Enabled", true},
    }));

    // Choosing an event does not enable this menu directly; the arrival of the category list does,
    // and so does PopupMenuCollection_Open when an event is selected. It shares its left edge,
    // 141, with the other two menus.
    PopupMenuGroup = addControl<framework::PopupMenu>("PopupMenuGroup", popupMenu(141, 292, false));
    PopupMenuGroup->Change.connect(bindWeak(me, &WindowUpload::PopupMenuGroup_Change));

    // Follows its menu: it is enabled when the category list arrives, and disabled when the choice
    // returns to the event prompt or when collections are to be built from folder names.
    BevelButtonAddNewGroup = addControl<framework::BevelButton>("BevelButtonAddNewGroup",
                                                                bevelButton(396, 292, 60, 22, "New", true, false));
    BevelButtonAddNewGroup->Action.connect(bindWeak(me, &WindowUpload::BevelButtonAddNewGroup_Action));

    HTTPSocketGetCats = addControl<framework::HTTPSocket>("HTTPSocketGetCats", plainClient());
    HTTPSocketGetCats->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketGetCats_PageReceived));
}

void WindowUpload::CreateControls2()
{
    const auto me = self();

    HTTPSocketAddCat = addControl<framework::HTTPSocket>("HTTPSocketAddCat", plainClient());
    // A creation sent twice creates twice (the folder-name chains send theirs here too).
    HTTPSocketAddCat->setResendOnStaleConnection(false);
    // The replies to new events and new collections go to the window itself, but this one goes to
    // the launch part. Code that changes how creations are answered has to look in both classes.
    HTTPSocketAddCat->PageReceived.connect(toLaunch(me, &LaunchForMainWindow::HTTPSocketAddCat_PageReceived));
    HTTPSocketCatName = addControl<framework::HTTPSocket>("HTTPSocketCatName", plainClient());
    HTTPSocketCatName->PageReceived.connect(toResume(me, &ResumeForMainWindow::HTTPSocketCatName_PageReceived));
    HTTPSocketCatName->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketCatName_Error));
    HTTPSocketCatName1 = addControl<framework::HTTPSocket>("HTTPSocketCatName1", plainClient());
    HTTPSocketCatName1->PageReceived.connect(toResume(me, &ResumeForMainWindow::HTTPSocketCatName1_PageReceived));
    HTTPSocketCatName1->Error.connect(toResume(me, &ResumeForMainWindow::HTTPSocketCatName1_Error));
    HTTPSocketDebugSignature = addControl<framework::HTTPSocket>("HTTPSocketDebugSignature", plainClient());
    HTTPSocketDebugSignature->PageReceived.connect(
        bindWeak(me, &WindowUpload::HTTPSocketDebugSignature_PageReceived));

    // This socket has a class of its own, so it does not use the shared table: the first five
    // entries repeat that table and the last three are added. A change to the plain clients'
    // settings does not reach it.
    HTTPSocketSignature = addControl<framework::HTTPSecureSocket>("HTTPSocketSignature", {
        {"Address", std::string()}, {"Port", 0}, {"httpProxyAddress", std::string()}, {"httpProxyPort", 0},
        {"yield", false}, {"Secure", true}, {"ConnectionType", 2}, {"CertificatePassword", std::string()},
    });
    HTTPSocketSignature->PageReceived.connect(bindWeak(me, &WindowUpload::HTTPSocketSignature_PageReceived));
    HTTPSocketSignature->Error.connect(bindWeak(me, &WindowUpload::HTTPSocketSignature_Error));

    // The three captions end at the same place, 12 pixels before the menus at 141: 53 plus 76, 54
    // plus 75 and 60 plus 69 all make 129. Each has the same Top as the menu it names, so a menu
    // and its caption have to be moved together.
    labelCollection = addControl<framework::Label>("labelCollection", defaultSizeText({
        {"Left", 53}, {"Top", 237}, {"Width", 76}, {"Height", 20},
        {"Text", std::string("Collection")}, {"Visible", true}, {"Enabled", true},
    }));
    labelCategory = addControl<framework::Label>("labelCategory", defaultSizeText({
        {"Left", 54}, {"Top", 292}, {"Width", 75}, {"Height", 20},
        {"Text", std::string("Category")}, {"Visible", true}, {"Enabled", true},
    }));
    labelEvent = addControl<framework::Label>("labelEvent", defaultSizeText({
        {"Left", 60}, {"Top", 110}, {"Width", 69}, {"Height", 20},
        {"Text", std::string("Event")}, {"Visible", true}, {"Enabled", true},
    }));

    // The end points decide where the line runs, not the box, whose four values are the same for
    // both lines. This one, at a height of 344, divides step 2 from the caption of step 3 at 356.
    Line3 = addControl<framework::Line>("Line3", {
        {"Left", 0}, {"Top", 0}, {"Width", 100}, {"Height", 50},
        {"X1", 20}, {"Y1", 344}, {"X2", 512}, {"Y2", 344},
        {"BorderWidth", 1}, {"LineColor", Color::fromRgb(0xDDDDDD)}, {"Visible", true},
    });
    // Divides step 1, whose menu stands at 110, from the caption of step 2 at 183.
    Line2 = addControl<framework::Line>("Line2", {
        {"Left", 0}, {"Top", 0}, {"Width", 100}, {"Height", 50},
        {"X1", 20}, {"Y1", 165}, {"X2", 512}, {"Y2", 164},
        {"BorderWidth", 1}, {"LineColor", Color::fromRgb(0xDDDDDD)}, {"Visible", true},
    });
}

// Gives every radio button of the form the same start: hidden, enabled and not selected. The new
// button is returned so that the caller can keep it in the window's member and connect its events.
std::shared_ptr<CanvasRadioButton> WindowUpload::addRadioButton(const std::string& name, int left, int top, int width,
                                                                int height, const std::string& caption)
{
    auto button = addControl<CanvasRadioButton>(name, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Transparent", true}, {"Visible", false}, {"Enabled", true},
    });
    // The caption and font are members of the button and are set directly after its creation, not
    // through the settings table. The text helper is therefore not involved, and a change of font
    // there has to be repeated here to keep the window uniform.
    button->caption = caption;
    button->font = "Verdana";
    button->fontSize = 10;
    button->fontBold = false;
    button->Value = false;
    return button;
}
