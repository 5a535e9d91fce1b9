// A login through the login window against the stand-in, with pictures of
// both windows and of a dialog as they show. scripts/screenshots runs this program with
// PLINTHWAY_SCREENSHOT_DIR naming the folder that keeps the pictures;
// otherwise they go into the test's temporary home.

#include "dialogs/WindowAddEvent.h"
#include "framework/HTTPSocket.h"
#include "framework/BevelButton.h"
#include "framework/Label.h"
#include "framework/PopupMenu.h"
#include "framework/TextField.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/MainWindowFixture.h"
#include "support/Pump.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

using testsupport::MainWindowFixture;

namespace {

// The whole top-level window, its menu bar included.
QImage grabWindow(const framework::Window& window)
{
    QWidget* top = window.hostWidget()->window();
    return top->grab().toImage();
}

std::filesystem::path saved(const QImage& image, const std::filesystem::path& folder, const char* name)
{
    const auto path = folder / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
    return path;
}

std::filesystem::path pictureFolder(const std::filesystem::path& home)
{
    const char* wanted = std::getenv("PLINTHWAY_SCREENSHOT_DIR");
    const std::filesystem::path folder = wanted && *wanted ? std::filesystem::path(wanted) : home / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

int darkPixels(const QImage& image, int left, int top, int width, int height)
{
    int dark = 0;
    for (int x = left; x < left + width && x < image.width(); ++x)
        for (int y = top; y < top + height && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

class MainWindowScreenshots : public MainWindowFixture {};

TEST_F(MainWindowScreenshots, ALoginThroughTheLoginWindowOpensTheMainWindowAndBothArePictured)
{
    const auto folder = pictureFolder(home());

    auto login = framework::Window::create<WindowLogin>();
    login->TextFieldAcctNo->setText(kAccount);
    login->TextFieldPassword->setText("secret");
    const QImage loginPicture = grabWindow(*login);
    const auto loginFile = saved(loginPicture, folder, "login-window.png");

    login->BevelButtonLogin->Push();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return activeUploadWindow && !login->isOpen(); }));
    auto window = activeUploadWindow;
    waitForLoginReplies(*window);
    EXPECT_EQ(window->Title(), "Upload to Venmarch Plinthway");
    EXPECT_EQ(window->Width(), 539);
    EXPECT_EQ(window->Height(), 687);
    EXPECT_EQ(requestsFor(standin::paths::kVersionCheck).size(), 1u);
    EXPECT_FALSE(window->policy.empty());

    chooseEvent(*window, 1);
    ASSERT_EQ(window->PopupMenuEvents->Text(), "A && B");
    ASSERT_EQ(window->PopupMenuGroup->ListIndex(), 2);
    const QImage mainPicture = grabWindow(*window);
    const auto mainFile = saved(mainPicture, folder, "main-window-event-chosen.png");

    for (const auto& file : {loginFile, mainFile}) {
        QImage read;
        ASSERT_TRUE(read.load(QString::fromStdString(file.string()))) << file;
        EXPECT_FALSE(read.isNull());
    }
    const qreal ratio = mainPicture.devicePixelRatio();
    EXPECT_EQ(mainPicture.width(), static_cast<int>(539 * ratio));
    // The chosen event's name shows in the event menu (at 141, 110 of the content, below the menu bar).
    const int bar = mainPicture.height() - static_cast<int>(687 * ratio);
    EXPECT_GT(darkPixels(mainPicture, static_cast<int>(141 * ratio), bar + static_cast<int>(110 * ratio),
                         static_cast<int>(200 * ratio), static_cast<int>(20 * ratio)),
              10);
    EXPECT_GT(darkPixels(loginPicture, 0, 0, loginPicture.width(), loginPicture.height()), 100);
}

// Here the menu bar belongs to the document windows: a dialog shows its
// content only, while the main window behind it keeps the bar.
TEST_F(MainWindowScreenshots, ADialogIsPicturedWithoutAMenuBarAboveTheMainWindowWithOne)
{
    // The application's menu bar, which every window would otherwise take.
    startApplicationObject();
    auto window = logIn();
    waitForLoginReplies(*window);
    chooseEvent(*window, 1);
    window->BevelButtonAddNewEvent->Push();
    std::shared_ptr<WindowAddEvent> dialog;
    for (const auto& w : framework::Window::openWindows())
        if (auto found = std::dynamic_pointer_cast<WindowAddEvent>(w))
            dialog = found;
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->Frame(), framework::Window::MovableModal);

    const QImage dialogPicture = grabWindow(*dialog);
    saved(dialogPicture, pictureFolder(home()), "add-event-dialog.png");
    const qreal ratio = dialogPicture.devicePixelRatio();
    EXPECT_FALSE(dialog->showsMenuBar());
    EXPECT_EQ(dialogPicture.height(), static_cast<int>(dialog->Height() * ratio)) << "nothing above the content";
    EXPECT_GT(darkPixels(dialogPicture, 0, 0, dialogPicture.width(), dialogPicture.height()), 100);

    EXPECT_TRUE(window->showsMenuBar());
    EXPECT_GT(grabWindow(*window).height(), static_cast<int>(window->Height() * ratio)) << "the bar above the content";
    dialog->Close();
}
