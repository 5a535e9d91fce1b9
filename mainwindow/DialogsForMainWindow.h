#pragma once

// The dialogs the main window opens. They sit above it (the creation dialogs
// fill its menus), so it does not see their classes; their own files define
// these (dialogs/DialogsForMainWindow.cpp). Each creates a new dialog and shows
// it, and returns at once.
namespace DialogsForMainWindow {

void openNewEvent();
void openNewCollection();
void openNewCategory();
void openForgotDetails();

} // namespace DialogsForMainWindow
