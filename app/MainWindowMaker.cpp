/*
 * Hands WindowUpload a function that builds a fresh set of parts for the main window it is given,
 * including a callback that closes the login window.
 */
#include "app/MainWindowMaker.h"

#include "dialogs/MainWindowDialogs.h"
#include "launch/LaunchFlow.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/WindowUpload.h"
#include "resume/ResumeCheck.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"

#include <memory>

namespace {

void closeActiveLoginWindow()
{
    // The reference is null when no login window is open, and the call then does nothing.
    if (activeLoginWindow) {
        // Closing clears the reference; the window stays alive until it returns.
        const auto login = activeLoginWindow;
        login->Close();
    }
}

} // namespace

void installMainWindowMaker()
{
    WindowUpload::setPartsMaker([](WindowUpload& window) {
        MainWindowParts parts;
        parts.launch = std::make_shared<LaunchFlow>(window);
        parts.resume = std::make_shared<ResumeCheck>(window);
        parts.dialogs = std::make_shared<MainWindowDialogs>();
        parts.closeLoginWindow = &closeActiveLoginWindow;
        return parts;
    });
}
