#pragma once

// The dialogs the main window opens. They sit above it (the creation dialogs
// fill its menus), so it does not see their classes (dialogs/MainWindowDialogs.h).
// Each creates a new dialog and shows it, and returns at once.
class DialogsForMainWindow {
public:
    virtual ~DialogsForMainWindow() = default;

    virtual void openNewEvent() = 0;
    virtual void openNewCollection() = 0;
    virtual void openNewCategory() = 0;
    virtual void openForgotDetails() = 0;
};
