/*
 * Opens each dialog by creating it and showing it at once; the pointer from create is not kept, so
 * callers get no handle to the dialog.
 */
#include "mainwindow/DialogsForMainWindow.h"

#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "dialogs/WindowAddEvent.h"
#include "dialogs/WindowForgot.h"

namespace DialogsForMainWindow {

void openNewEvent() { framework::Window::create<WindowAddEvent>()->Show(); }
void openNewCollection() { framework::Window::create<WindowAddCollection>()->Show(); }
void openNewCategory() { framework::Window::create<WindowAddCategory>()->Show(); }
void openForgotDetails() { framework::Window::create<WindowForgot>()->Show(); }

} // namespace DialogsForMainWindow
