// The main window's life: opening and closing, the set-up after a login, the
// Upload button's availability, the fixed rows of the step-2 menus, the logo
// and the captions of the hidden blocks.

#include "mainwindow/WindowUpload.h"

#include "framework/AppVersion.h"
#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Line.h"
#include "framework/Listbox.h"
#include "framework/MenuBar.h"
#include "framework/MenuItem.h"
#include "framework/Picture.h"
#include "framework/PopupMenu.h"
#include "framework/ProgressBar.h"
#include "framework/Screen.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "framework/Timer.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "common/CanvasRadioButton.h"
#include "common/DesktopOpen.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/ProjectPictures.h"
#include "common/StaticTextLink.h"

#include <utility>

WindowUpload::WindowUpload() = default;

WindowUpload::~WindowUpload() = default;

// ---- Parts -------------------------------------------------------------------

namespace {

// The static is made at the first call, so the maker can be installed at any moment, even before
// main runs. It starts out empty.
MainWindowPartsMaker& partsMaker()
{
    static MainWindowPartsMaker maker;
    return maker;
}

} // namespace

void WindowUpload::setPartsMaker(MainWindowPartsMaker maker)
{
    partsMaker() = std::move(maker);
}

// Calling an empty std::function would throw, so without a maker the parts simply stay null. The
// maker receives the window while its controls are still missing and must not use them.
void WindowUpload::makeParts()
{
    if (const auto& make = partsMaker())
        parts_ = make(*this);
}

// ---- Menu items --------------------------------------------------------------

namespace {

// Looks the item up at every call and keeps nothing, so a change of menu bar is followed. Null
// means either no bar or no such item, and callers have to test for it.
std::shared_ptr<framework::MenuItem> menuItemNamed(const framework::Window& window, const char* name)
{
    const auto bar = window.menuBar();
    return bar ? bar->findItem(name) : nullptr;
}

} // namespace

std::shared_ptr<framework::MenuItem> WindowUpload::EditMenu() const { return menuItemNamed(*this, "EditMenu"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditSelectAll() const { return menuItemNamed(*this, "EditSelectAll"); }
std::shared_ptr<framework::MenuItem> WindowUpload::UntitledMenu0() const { return menuItemNamed(*this, "UntitledMenu0"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditClear() const { return menuItemNamed(*this, "EditClear"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditPaste() const { return menuItemNamed(*this, "EditPaste"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditCopy() const { return menuItemNamed(*this, "EditCopy"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditCut() const { return menuItemNamed(*this, "EditCut"); }
std::shared_ptr<framework::MenuItem> WindowUpload::UntitledMenu1() const { return menuItemNamed(*this, "UntitledMenu1"); }
std::shared_ptr<framework::MenuItem> WindowUpload::EditUndo() const { return menuItemNamed(*this, "EditUndo"); }
std::shared_ptr<framework::MenuItem> WindowUpload::FileMenu() const { return menuItemNamed(*this, "FileMenu"); }
std::shared_ptr<framework::MenuItem> WindowUpload::FileLoginToVenmarchPlinthway() const
{
    return menuItemNamed(*this, "FileLoginToVenmarchPlinthway");
}
std::shared_ptr<framework::MenuItem> WindowUpload::FileClearQueue() const { return menuItemNamed(*this, "FileClearQueue"); }
std::shared_ptr<framework::QuitMenuItem> WindowUpload::FileQuit() const
{
    // Also null when an item of this name exists but is not a QuitMenuItem.
    return std::dynamic_pointer_cast<framework::QuitMenuItem>(menuItemNamed(*this, "FileQuit"));
}

void WindowUpload::AddMenuHandlers()
{
    // The application's menu bar has no such item; the handler stays for a bar that does.
    if (auto item = menuItemNamed(*this, "Untitled")) {
        // The handler lives as long as the menu item holds it. A shared pointer in it would keep
        // the window alive too; the weak one lets the window go, and the handler then returns
        // false.
        std::weak_ptr<WindowUpload> weak = self();
        item->AddHandler([weak] {
            auto w = weak.lock();
            return w && w->Untitled_Action();
        });
    }
}

bool WindowUpload::Untitled_Action()
{
    return true;
}

// ---- Opening and closing -----------------------------------------------------

void WindowUpload::Event_Open()
{
    // The login item must not enable itself while a main window is open; Event_Close gives this
    // back.
    if (auto item = FileLoginToVenmarchPlinthway())
        item->setAutoEnable(false);
    // From here on MainWindowForJobs finds this window. The shared pointer also keeps it alive
    // until Event_Close clears it.
    activeUploadWindow = self();
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    LabelDownload->setVisible(false);
    newVersionAvailable = false;
}

void WindowUpload::Event_Close()
{
    activeUploadWindow = nullptr;
    // While the uploads window is still open the login item stays as it is; it enables itself
    // again only once neither window is left.
    if (!activeFTPUploadWindow)
        if (auto item = FileLoginToVenmarchPlinthway())
            item->setAutoEnable(true);
}

// ---- After login -------------------------------------------------------------

namespace {

// The version as the service's check reads it: major "." minor, then the
// bug number straight after the minor one (2.1.3 is "2.13").
std::string versionText()
{
    const auto v = framework::appVersion();
    return framework::Str(v.major) + "." + framework::Str(v.minor) + framework::Str(v.bug);
}

} // namespace

// Needs the controls to exist already, since it uses the Upload button and the version client.
void WindowUpload::initialize()
{
    const auto screen = framework::Screen::At(0);
    // Dividing by 2.0 keeps halves until the final conversion. On a 1440 by 900 screen, a window
    // of 900 by 600 gets left 720 - 450 = 270 and top 450 - 300 - 20 = 130, so it sits 20 above
    // the true centre.
    setLeft(framework::toInt32(screen.Width() / 2.0 - Width() / 2.0));
    setTop(framework::toInt32(screen.Height() / 2.0 - Height() / 2.0 - 20));

    downloadLocation =
        ServicePaths::installerUrl(ServicePaths::installerArchive);

    // Stays off until enableUpload finds both a login and a listed row.
    BevelButtonUpload->setEnabled(false);

    // Only sends the question; the answer comes later, to HTTPSocketVersion_PageReceived.
    HTTPSocketVersion->Post(ServicePaths::webUrl(std::string(ServicePaths::versionCheck) + "?check_version="
                                               + plugins::EncodeURLComponent(versionText())));
}

// Works the state out from both conditions each time, so it can be called after either one
// changes, in any order. It does not watch them: a change shows only after a call. The Upload
// handler tests both again itself.
void WindowUpload::enableUpload()
{
    BevelButtonUpload->setEnabled(ListBoxPath->ListCount() > 0 && loggedIn);
}

// Emptying the menu first makes repeated calls harmless: there are two rows after each one, not
// four after the second. Rows added for created collections are lost as well, and the selection
// returns to row 0.
void WindowUpload::populateCollections()
{
    PopupMenuCollection->DeleteAllRows();
    PopupMenuCollection->AddRow("All Images");
    // The Upload handler recognises the favourites choice by the row's text, so a new wording here
    // needs the same change there.
    PopupMenuCollection->AddRow("Favourites");
    PopupMenuCollection->setListIndex(0);
}

// Drops the categories of the previous event along with everything else, leaving rows 0 and 1 for
// the category list to add to.
void WindowUpload::populateGroups()
{
    PopupMenuGroup->DeleteAllRows();
    PopupMenuGroup->AddRow("Select an image category");
    PopupMenuGroup->AddRow("Build Image Categories from Folder Names");
    // Row 2 is the event's first category, which the category list adds
    // later; until then the request is ignored and no row is selected.
    PopupMenuGroup->setListIndex(2);
}

// ---- Logo --------------------------------------------------------------------

void WindowUpload::CanvasLogo_Paint(framework::Graphics& g, const std::vector<framework::Rect>&)
{
    const auto logo = plinthwayLogoPicture();
    // Without a picture nothing is drawn, and the size of the logo below is never asked for.
    if (!logo)
        return;
    // Stretches the whole picture over the whole canvas without keeping its proportions: a 400 by
    // 100 logo on a 200 by 80 canvas is drawn at half its width but four fifths of its height.
    g.DrawPicture(logo, 0, 0, g.Width(), g.Height(), 0, 0, logo->Width(), logo->Height());
}

bool WindowUpload::CanvasLogo_MouseDown(int, int)
{
    DesktopOpen::showURL(ServicePaths::baseAddress(framework::Settings::current().webUrl));
    return false;
}

// The help tag shows the address that a click opens, as both read the same setting. It is read
// again on each entry, so a changed setting shows the next time the pointer comes in.
void WindowUpload::CanvasLogo_MouseEnter()
{
    CanvasLogo->setMouseCursor(framework::MouseCursor::FingerPointer);
    CanvasLogo->setHelpTag(ServicePaths::baseAddress(framework::Settings::current().webUrl));
}

// Undoes both changes of CanvasLogo_MouseEnter; anything added there needs its reverse here.
void WindowUpload::CanvasLogo_MouseExit()
{
    CanvasLogo->setMouseCursor(framework::MouseCursor::Standard);
    CanvasLogo->setHelpTag("");
}

// ---- Labels and links of the hidden blocks ------------------------------------

void WindowUpload::StaticTextLogin_Open() { StaticTextLogin->setTransparent(true); }
void WindowUpload::StaticTextLogin1_Open() { StaticTextLogin1->setTransparent(true); }
void WindowUpload::StaticTextLogin2_Open() { StaticTextLogin2->setTransparent(true); }
void WindowUpload::StaticTextDrag111_Open() { StaticTextDrag111->setTransparent(true); }

// Sets the link's target as the control opens. The address comes from siteUrl, not from the webUrl
// that the version request uses.
void WindowUpload::StaticTextLinkRegister_Open()
{
    StaticTextLinkRegister->url =
        ServicePaths::siteUrl(ServicePaths::registrationPage);
}
