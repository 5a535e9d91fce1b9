#include "shell/OpenWindows.h"

#include "shell/WindowLogin.h"

void closeActiveLoginWindow()
{
    if (activeLoginWindow) {
        // Closing clears the reference; the window stays alive until it returns.
        const auto login = activeLoginWindow;
        login->Close();
    }
}
