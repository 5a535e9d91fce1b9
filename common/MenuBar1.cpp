/*
 * Builds the File and Edit menus from two tables of rows and hands out single items by name. The
 * constructor runs build over the File table, then the Edit table, and each row names the menu it
 * goes into. The command functions look first in the running application's bar and fall back on
 * the shared instance, so they have a bar to search before the application has one. That instance
 * lives in a function-local static, made on first request and dropped by releaseImplicitInstance.
 */
#include "common/MenuBar1.h"

#include "framework/Application.h"
#include "framework/MenuItem.h"

#include <string>
#include <vector>

namespace {

std::shared_ptr<MenuBar1>& theMenuBar()
{
    static std::shared_ptr<MenuBar1> bar;
    return bar;
}

struct MenuEntry {
    const char* menu;  // the menu it goes into; null for a menu of the bar itself
    const char* name;
    const char* text;
    const char* shortcut;  // null for a separator, which gets no shortcut setting
    bool quits = false;
};

const std::vector<MenuEntry>& fileMenu()
{
    static const std::vector<MenuEntry> entries = {
        {nullptr, "FileMenu", "&File", ""},
        {"FileMenu", "FileQuit", "&Quit", "Cmd+Q", true},
        {"FileMenu", "FileClearQueue", "Clear Queue", ""},
        {"FileMenu", "FileLoginToVenmarchPlinthway", "Login To Venmarch Plinthway", ""},
    };
    return entries;
}

const std::vector<MenuEntry>& editMenu()
{
    static const std::vector<MenuEntry> entries = {
        {nullptr, "EditMenu", "&Edit", ""},
        {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},
        {"EditMenu", "UntitledMenu1", "-", nullptr},
        {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},
        {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
        {"EditMenu", "EditPaste", "&Paste", "Cmd+V"},
        {"EditMenu", "EditClear", "&Delete", ""},
        {"EditMenu", "UntitledMenu0", "-", nullptr},
        {"EditMenu", "EditSelectAll", "Select &All", "Cmd+A"},
    };
    return entries;
}

// Rows are taken in order, and a menu's own row has to precede its entries: FileQuit finds
// FileMenu through Child only because the row above it has already been appended. An entry whose
// menu is not found is not added.
void build(framework::MenuBar& bar, const std::vector<MenuEntry>& entries)
{
    for (const auto& entry : entries) {
        std::shared_ptr<framework::MenuItem> item;
        if (entry.quits)
            item = std::make_shared<framework::QuitMenuItem>();
        else
            item = std::make_shared<framework::MenuItem>();
        item->setName(entry.name);
        item->setAutoEnable(true);
        item->setText(entry.text);
        item->setVisible(true);
        if (entry.shortcut)
            item->setKeyboardShortcut(entry.shortcut);

        if (!entry.menu) {
            bar.Append(item);
        } else if (auto menu = bar.Child(entry.menu)) {
            menu->Append(item);
        }
    }
}

std::shared_ptr<framework::MenuItem> commandItem(const std::string& name)
{
    std::shared_ptr<framework::MenuBar> bar;
    if (auto app = framework::Application::instance())
        bar = app->menuBar();
    if (!bar)
        bar = MenuBar1::ImplicitInstance();
    return bar->findItem(name);
}

} // namespace

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
}

void MenuBar1::Untitled0()
{
    build(*this, fileMenu());
}

void MenuBar1::Untitled1()
{
    build(*this, editMenu());
}

std::shared_ptr<MenuBar1> MenuBar1::ImplicitInstance()
{
    auto& bar = theMenuBar();
    if (!bar)
        bar = std::make_shared<MenuBar1>();
    return bar;
}

void MenuBar1::releaseImplicitInstance()
{
    // Empties the static before the local lets go of the bar at the end of the scope, so a call to
    // ImplicitInstance during its destruction would not get the dying bar.
    auto released = std::move(theMenuBar());
}

std::shared_ptr<framework::MenuItem> FileClearQueue()
{
    return commandItem("FileClearQueue");
}

std::shared_ptr<framework::MenuItem> FileLoginToVenmarchPlinthway()
{
    return commandItem("FileLoginToVenmarchPlinthway");
}
