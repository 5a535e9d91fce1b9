#pragma once

#include <functional>
#include <memory>

class DialogsForMainWindow;
class LaunchForMainWindow;
class ResumeForMainWindow;
class WindowUpload;

// What the main window leaves to the layers above it. The application makes
// a set for each main window as the window is made, and the window holds it
// for its whole life; a part holds the window it acts on.
struct MainWindowParts final {
    // The image list and the launch of new uploads (launch/).
    std::shared_ptr<LaunchForMainWindow> launch;
    // The resume of queued uploads after a login (resume/).
    std::shared_ptr<ResumeForMainWindow> resume;
    // The creation and forgotten-details dialogs (dialogs/).
    std::shared_ptr<DialogsForMainWindow> dialogs;
    // Closes the open login window, if any, once the main window has taken
    // over from it.
    std::function<void()> closeLoginWindow;
};

// Makes the parts of the window given, before the window makes its controls.
using MainWindowPartsMaker = std::function<MainWindowParts(WindowUpload& window)>;
