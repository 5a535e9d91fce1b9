#pragma once

#include "support/ShellFixture.h"

#include <memory>
#include <string>
#include <vector>

class WindowUpload;

namespace framework {
class PopupMenu;
}

namespace testsupport {

// A photographer with an account on the stand-in service, in a temporary home
// with its own Documents and Desktop, on a 1440 x 900 main screen, with timers
// running a hundred times faster and URLs recorded instead of opened.
//
// The account "1001" (password "secret") has the events 5 "A & B" (with the
// collection 51 "Portraits" and the categories 61 "Ceremony" and 62 "Party")
// and 6 "C" (nothing in it).
class MainWindowFixture : public ShellFixture {
public:
    static constexpr const char* kAccount = "1001";

    MainWindowFixture();
    ~MainWindowFixture() override;

    void SetUp() override;

    // A login the service accepts, handed over by the login window itself:
    // the main window it takes over (logged in, initialised, asking for the
    // event list and a fresh policy and signature).
    std::shared_ptr<WindowUpload> logIn(const std::string& account = kAccount);

    // Pumps until the version, event-list and signature requests of the
    // window have all ended.
    static void waitForLoginReplies(const WindowUpload& window);

    // Chooses the event row as the user does and waits for both step-2 lists.
    static void chooseEvent(WindowUpload& window, int row);
};

// The stored texts of a pop-up menu's rows, top to bottom (rowTexts by the
// name the main window's tests know it).
inline std::vector<std::string> rowsOf(const framework::PopupMenu& menu)
{
    return rowTexts(menu);
}

} // namespace testsupport
