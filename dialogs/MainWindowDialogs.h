#pragma once

#include "mainwindow/DialogsForMainWindow.h"

// The dialogs as the main window opens them.
class MainWindowDialogs final : public DialogsForMainWindow {
public:
    void openNewEvent() override;
    void openNewCollection() override;
    void openNewCategory() override;
    void openForgotDetails() override;
};
