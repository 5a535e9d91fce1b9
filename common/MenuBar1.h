#pragma once

#include "framework/MenuBar.h"

#include <memory>

namespace framework {
class MenuItem;
}

// The application's menu bar with its File and Edit menus. One instance is
// shared by the application and every window, so switching an item's
// AutoEnable anywhere affects all of them.
class MenuBar1 final : public framework::MenuBar {
public:
    MenuBar1();

    // The single menu bar, created on first use.
    static std::shared_ptr<MenuBar1> ImplicitInstance();
    // Drops the single instance (the release at exit; tests between cases).
    static void releaseImplicitInstance();

private:
    void Untitled0();
    void Untitled1();
};

// The two command items, looked up by name in the application's menu bar
// (the single MenuBar1 when no application object is registered yet).
// Windows switch their AutoEnable as they open and close; nothing sets Enabled.
std::shared_ptr<framework::MenuItem> FileClearQueue();
std::shared_ptr<framework::MenuItem> FileLoginToVenmarchPlinthway();
