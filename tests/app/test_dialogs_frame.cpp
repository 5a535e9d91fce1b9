/*
 * Checks the window frames: size, position, modality, minimise box and menu bar. Both tests walk a
 * table whose rows hold a function that opens one window, so a window is created only when its
 * turn comes. Dialogs that belong to the main window are opened through its own buttons, the
 * others directly. The screen size comes from a shared setting, which makes the expected positions
 * exact numbers.
 */
#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "dialogs/WindowAddEvent.h"
#include "dialogs/WindowForgot.h"
#include "framework/BevelButton.h"
#include "framework/Seams.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "resume/WindowProgress.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"
#include "support/DialogsFixture.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// The flags belong to the top-level widget, so the host widget is first followed up to its
// window().
bool hasMinimiseBox(const framework::Window& window)
{
    return window.hostWidget()->window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
}

class DialogsFrame : public testsupport::DialogsFixture {};

// Opens a creation dialog as its "New" button in the main window does.
template <class W>
std::function<std::shared_ptr<framework::Window>()> byButton(framework::BevelButton& button)
{
    // Holds the button by reference, so the main window has to outlive the returned function. The
    // push happens on each call, not when the table is built.
    return [&button] {
        button.Push();
        return std::shared_ptr<framework::Window>(testsupport::DialogsFixture::theOpen<W>());
    };
}

// Every dialog is a fixed-size movable modal window that opens centred
// across the main screen, its middle 140 pixels above the screen's.
TEST_F(DialogsFrame, EachDialogOpensMovableModalAboveTheScreensMiddle)
{
    // Set before any window opens, so that the positions are worked out from this size and not
    // from the real screen.
    framework::Seams::instance().screenWidth = 1280;
    framework::Seams::instance().screenHeight = 800;
    auto main = openMainWindow();
    chooseEvent(*main, 1);

    struct Case {
        std::string title;
        int height;
        int top;  // on 1280 x 800
        std::function<std::shared_ptr<framework::Window>()> open;
    };
    // Top is half the space left over, less 140: for height 168, (800 - 168) / 2 - 140 = 176. For
    // 191 the half is 304.5, and the result is rounded down to 164.
    const std::vector<Case> cases{
        {"Forgot Account No./Password?", 168, 176, [] { return framework::Window::create<WindowForgot>(); }},
        {"Add A New Event", 174, 173, byButton<WindowAddEvent>(*main->BevelButtonAddNewEvent)},
        {"Add A New Collection", 191, 164, byButton<WindowAddCollection>(*main->BevelButtonAddNewCol)},
        {"Add A New Image Category", 191, 164, byButton<WindowAddCategory>(*main->BevelButtonAddNewGroup)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_TRUE(dialog->Visible());
        EXPECT_EQ(dialog->Title(), c.title);
        EXPECT_EQ(dialog->Frame(), framework::Window::MovableModal);
        EXPECT_EQ(dialog->Width(), 386);
        EXPECT_EQ(dialog->Height(), c.height);
        // Centred across the screen: (1280 - 386) / 2 = 447, the same for all four because they
        // share one width.
        EXPECT_EQ(dialog->Left(), 447);
        EXPECT_EQ(dialog->Top(), c.top);
        EXPECT_TRUE(main->isOpen()) << "the opener goes on";
        EXPECT_TRUE(hasMinimiseBox(*dialog));
        EXPECT_FALSE(dialog->showsMenuBar()) << "a dialog carries no menu bar";
        dialog->Close();
    }
}

// Without an application-wide menu bar, the document windows carry it and
// the modal ones do not.
TEST_F(DialogsFrame, OnlyDocumentWindowsCarryTheMenuBar)
{
    auto main = openMainWindow();
    ASSERT_FALSE(activeLoginWindow) << "the login window closed on the hand-over";
    struct Case {
        const char* name;
        std::function<std::shared_ptr<framework::Window>()> open;
        bool document;
    };
    // The "main" row hands back the window already open; the others open a new one.
    const std::vector<Case> cases{
        {"login", [] { return framework::Window::create<WindowLogin>(); }, true},
        {"main", [&main] { return std::shared_ptr<framework::Window>(main); }, true},
        {"uploads", [] { return framework::Window::create<WindowFTPUpload>(); }, true},
        {"progress", [] { return framework::Window::create<WindowProgress>(); }, false},
        {"forgot", [] { return framework::Window::create<WindowForgot>(); }, false},
        {"new event", byButton<WindowAddEvent>(*main->BevelButtonAddNewEvent), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = c.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->showsMenuBar(), c.document);
        // Ties the two properties together: a window has the document frame exactly when it
        // carries the menu bar.
        EXPECT_EQ(window->Frame() == framework::Window::Document, c.document);
        // Document windows stay open here. Closing them would take away the main window, whose
        // button the last row still has to push.
        if (!c.document) {
            EXPECT_TRUE(hasMinimiseBox(*window)) << "the frame keeps its minimise box";
            window->Close();
        }
    }
}

} // namespace
