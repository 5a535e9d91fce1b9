#pragma once

#include "framework/MenuItem.h"

#include <memory>
#include <string>

class QMenuBar;
class QWidget;

namespace framework {

// The application's menu bar: its children are the menus.
class MenuBar : public MenuItem {
public:
    MenuBar() = default;

    // A menu bar widget for one window, showing the shared items.
    QMenuBar* createMenuBarWidget(QWidget* parent) const;
};

} // namespace framework
