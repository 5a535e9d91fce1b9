/*
 * Fulfils the main window's interface for opening dialogs: each override creates its dialog, shows
 * it and keeps no pointer, so this class holds no state of its own.
 */
#include "dialogs/MainWindowDialogs.h"

#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "dialogs/WindowAddEvent.h"
#include "dialogs/WindowForgot.h"

void MainWindowDialogs::openNewEvent() { framework::Window::create<WindowAddEvent>()->Show(); }
void MainWindowDialogs::openNewCollection() { framework::Window::create<WindowAddCollection>()->Show(); }
void MainWindowDialogs::openNewCategory() { framework::Window::create<WindowAddCategory>()->Show(); }
void MainWindowDialogs::openForgotDetails() { framework::Window::create<WindowForgot>()->Show(); }
