#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "dialogs/WindowAddEvent.h"
#include "dialogs/WindowForgot.h"
#include "dialogs/DialogForm.h"
#include "framework/BevelButton.h"
#include "framework/Seams.h"
#include "mainwindow/WindowUpload.h"
#include "support/DialogsFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class DialogsFrame : public testsupport::DialogsFixture {};

// A dialog of the same frame and size, placed from code: where a dialog at
// a given position reports itself (the platform's frame may shift it).
class ReferenceDialog final : public framework::Window {
public:
    explicit ReferenceDialog(int height) : height_(height) {}

protected:
    void Layout() override { applyWindowProperties(dialogs::dialogWindow("reference", 386, height_)); }

private:
    int height_;
};

std::pair<int, int> reportedPlace(int height, int left, int top)
{
    auto reference = framework::Window::create<ReferenceDialog>(height);
    reference->setLeft(left);
    reference->setTop(top);
    const std::pair<int, int> place{reference->Left(), reference->Top()};
    reference->Close();
    return place;
}

// Every dialog is a fixed-size movable modal window that opens centred
// across the main screen, its middle 140 pixels above the screen's.
TEST_F(DialogsFrame, EachDialogOpensMovableModalAboveTheScreensMiddle)
{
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
    const std::vector<Case> cases{
        {"Forgot Account No./Password?", 168, 176, [] { return framework::Window::create<WindowForgot>(); }},
        {"Add A New Event", 174, 173,
         [&] { main->BevelButtonAddNewEvent->Push(); return std::shared_ptr<framework::Window>(theOpen<WindowAddEvent>()); }},
        {"Add A New Collection", 191, 164,
         [&] { main->BevelButtonAddNewCol->Push(); return std::shared_ptr<framework::Window>(theOpen<WindowAddCollection>()); }},
        {"Add A New Image Category", 191, 164,
         [&] { main->BevelButtonAddNewGroup->Push(); return std::shared_ptr<framework::Window>(theOpen<WindowAddCategory>()); }},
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
        EXPECT_EQ(std::make_pair(dialog->Left(), dialog->Top()), reportedPlace(c.height, 447, c.top));
        EXPECT_TRUE(main->isOpen()) << "the opener goes on";
        dialog->Close();
    }
}

} // namespace
