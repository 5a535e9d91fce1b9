/*
 * Checks a canvas in a real window by grabbing its widget into an image and reading pixels, and by
 * reading the positions of the rows and controls it holds. The fixture makes a fresh window for
 * each test, with a board at (10, 20) and a badge parented to it. A painting test connects its
 * handler before the grab, since the grab makes the board paint. The badge's Left and Top count
 * from the window, its widget's position from the board.
 */
#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/ContainerControl.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Seams.h"
#include "framework/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using namespace framework;

namespace {

constexpr Color kRed = Color::fromRgb(0xFF0000);
constexpr Color kShade = Color::fromRgb(0xEDF3FE);

// A row as the uploads window stacks them: it paints its own background.
class ShadedRow final : public ContainerControl {
public:
    Color shade = kShade;

protected:
    void Layout() override { applyContainerProperties({{"Width", 100}, {"Height", 30}, {"Transparent", true}}); }
    void Event_Paint(Graphics& g, const std::vector<Rect>&) override
    {
        g.setForeColor(shade);
        g.FillRect(0, 0, g.Width(), g.Height());
    }
};

class CanvasWindow final : public Window {
public:
    std::shared_ptr<Canvas> board;
    std::shared_ptr<Canvas> badge;

protected:
    void Layout() override
    {
        applyWindowProperties({{"Width", 300}, {"Height", 200}, {"HasBackColor", true},
                               {"BackColor", Color::fromRgb(0xFFFFFF)}, {"Title", std::string("Canvas")}});
    }
    void CreateControls() override
    {
        board = addControl<Canvas>("board", {{"Left", 10}, {"Top", 20}, {"Width", 120}, {"Height", 100},
                                             {"Transparent", true}, {"EraseBackground", true}, {"DoubleBuffer", false},
                                             {"AcceptFocus", false}, {"UseFocusRing", true}, {"TabIndex", 0}});
        // Placed in window terms, shown inside the board.
        badge = addControl<Canvas>("badge", {{"Left", 40}, {"Top", 70}, {"Width", 10}, {"Height", 10},
                                             {"Parent", std::string("board")}});
    }
};

// The grab paints at once, with no event loop, so the Paint handlers have run when this returns.
// Pixels count from the canvas's own top left corner.
QImage shot(const std::shared_ptr<Canvas>& canvas)
{
    return canvas->widget()->grab().toImage();
}

// Drops the alpha byte: an opaque red pixel 0xFFFF0000 becomes 0xFF0000 and compares equal to
// kRed.
Color at(const QImage& image, int x, int y)
{
    return Color::fromRgb(image.pixel(x, y) & 0xFFFFFF);
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { window = Window::create<CanvasWindow>(); }
    void TearDown() override
    {
        // Windows go first, then the registration and the seams, so that the next test does not
        // start with this one's windows or settings.
        for (auto& w : Window::openWindows())
            w->closeFor(true);
        Application::unregisterApplication();
        Seams::reset();
    }
    std::shared_ptr<CanvasWindow> window;
};

} // namespace

TEST_F(CanvasTest, DesignSettingsAreAcceptedAndPaintGetsTheCanvasSize)
{
    auto& board = *window->board;
    EXPECT_TRUE(board.Transparent());
    EXPECT_TRUE(board.EraseBackground());
    EXPECT_FALSE(board.DoubleBuffer());
    // The loop switches these settings to false, so the getters above must be read before it. What
    // it checks is the answer that the name is known.
    for (const char* name : {"Transparent", "EraseBackground", "DoubleBuffer", "UseFocusRing", "AcceptTabs", "TabStop", "LockLeft"})
        EXPECT_TRUE(board.applyProperty(name, false)) << name;

    int paints = 0;
    int width = 0, height = 0;
    board.Paint.connect([&](Graphics& g, const std::vector<Rect>& areas) {
        ++paints;
        width = g.Width();
        height = g.Height();
        EXPECT_FALSE(areas.empty());
    });
    shot(window->board);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 100);
}

TEST_F(CanvasTest, MaskedPictureOverTheBackdropShowsThroughItsMask)
{
    // The backdrop is blue; the picture is red where its mask is black, and
    // lets the backdrop through where the mask is white.
    auto backdrop = Picture::create(120, 100);
    backdrop->Graphics().setForeColor(Color::fromRgb(0x0000FF));
    backdrop->Graphics().FillRect(0, 0, 120, 100);
    window->board->setBackdrop(backdrop);

    auto picture = Picture::create(40, 20);
    picture->Graphics().setForeColor(kRed);
    picture->Graphics().FillRect(0, 0, 40, 20);
    auto mask = picture->Mask();
    // The mask is white all over first, then black in its left half; the other order would wipe
    // out the black. Drawn at (10, 10), the picture covers x 10 to 49 and its black half x 10 to
    // 29, so x 15 is red and x 40 shows the backdrop.
    mask->Graphics().setForeColor(Color::fromRgb(0xFFFFFF));
    mask->Graphics().FillRect(0, 0, 40, 20);
    mask->Graphics().setForeColor(Color::fromRgb(0x000000));
    mask->Graphics().FillRect(0, 0, 20, 20);
    window->board->Paint.connect([&](Graphics& g, const std::vector<Rect>&) { g.DrawPicture(picture, 10, 10); });

    const QImage image = shot(window->board);
    EXPECT_EQ(at(image, 15, 15), kRed);
    EXPECT_EQ(at(image, 40, 15), Color::fromRgb(0x0000FF));
    EXPECT_EQ(at(image, 100, 80), Color::fromRgb(0x0000FF));
}

TEST_F(CanvasTest, ScrollMovesEmbeddedRowsAndChildControls)
{
    auto first = std::make_shared<ShadedRow>();
    auto second = std::make_shared<ShadedRow>();
    second->shade = Color::fromRgb(0xFFFFFF);
    first->EmbedWithin(*window->board, 0, 0);
    second->EmbedWithin(*window->board, 0, 30, -1, -1);
    ASSERT_EQ(window->board->controls().size(), 2u);
    EXPECT_EQ(second->Width(), 100) << "-1 keeps the row's own size";
    EXPECT_EQ(window->badge->widget()->parentWidget(), window->board->widget());
    EXPECT_EQ(window->badge->widget()->pos(), QPoint(30, 50)) << "placed in window terms inside its parent";

    // The first row covers y 0 to 29 and the second y 30 to 59. The column x 50 keeps clear of the
    // badge, which covers x 30 to 39.
    QImage image = shot(window->board);
    EXPECT_EQ(at(image, 50, 10), kShade) << "the row paints its own background";
    EXPECT_EQ(at(image, 50, 40), Color::fromRgb(0xFFFFFF));

    // Scroll adds its arguments to the positions of rows and child controls alike: the rows go
    // from 0 and 30 to -30 and 0, the badge from 70 to 40 in the window, which is 20 in the board.
    window->board->Scroll(0, -30);
    EXPECT_EQ(first->Top(), -30);
    EXPECT_EQ(second->Top(), 0);
    EXPECT_EQ(second->widget()->geometry(), QRect(0, 0, 100, 30));
    EXPECT_EQ(window->badge->Top(), 40);
    EXPECT_EQ(window->badge->widget()->pos(), QPoint(30, 20));
    image = shot(window->board);
    EXPECT_EQ(at(image, 50, 10), Color::fromRgb(0xFFFFFF)) << "the second row is on top now";

    window->board->Scroll(5, 30);
    EXPECT_EQ(first->Top(), 0);
    EXPECT_EQ(first->Left(), 5);
    EXPECT_EQ(window->badge->Left(), 45);

    // The test's own pointers keep the row and the board alive, so both can still be asked after
    // the window has closed.
    window->Close();
    EXPECT_TRUE(first->isGone()) << "embedded rows close with the canvas's window";
    window->board->Scroll(0, 10);
    EXPECT_EQ(first->Top(), 0) << "a closed canvas moves nothing";
}

TEST_F(CanvasTest, MouseEventsArriveInCanvasCoordinates)
{
    std::vector<std::string> seen;
    window->board->MouseDown.connect([&](int x, int y) {
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    });
    window->board->MouseUp.connect([&](int x, int y) { seen.push_back("up " + std::to_string(x) + "," + std::to_string(y)); });
    QWidget* w = window->board->widget();
    const QPointF local(12, 34);
    // The press lists the left button as held and the release lists none, as Qt gives the state
    // after the event. In window terms the point would be (22, 54), so 12,34 can only be the
    // canvas's own count.
    QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 12,34", "up 12,34"}));
}
