// Pictures of a new upload: the main window with a filled image list, and the
// uploads window while its jobs run. scripts/screenshots runs this program
// with PLINTHWAY_SCREENSHOT_DIR naming the folder that keeps the pictures;
// otherwise they go into the test's temporary home.

#include "support/LaunchFixture.h"

#include "framework/Listbox.h"
#include "framework/SmoothResizePack.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "standin/StandinServer.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

QImage grabWindow(const framework::Window& window)
{
    return window.hostWidget()->window()->grab().toImage();
}

void save(const QImage& image, const std::filesystem::path& path)
{
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
    QImage read;
    EXPECT_TRUE(read.load(QString::fromStdString(path.string()))) << path;
}

class LaunchScreenshots : public testsupport::LaunchFixture {};

TEST_F(LaunchScreenshots, TheFilledImageListAndTheUploadsWindowWithRunningJobs)
{
    const char* wanted = std::getenv("PLINTHWAY_SCREENSHOT_DIR");
    const std::filesystem::path folder = wanted && *wanted ? std::filesystem::path(wanted) : home() / "screenshots";
    std::filesystem::create_directories(folder);

    chooseEvent("A & B");
    chooseCategory("Select an image category");
    const auto ceremony = makeFolder("Ceremony");
    const auto reception = makeFolder("Reception");
    std::vector<std::string> dropped = {ceremony, reception};
    for (int i = 1; i <= 6; ++i) {
        makeFile("Ceremony/IMG_10" + std::to_string(i) + ".jpg", 40'000);
        makeFile("Reception/IMG_20" + std::to_string(i) + ".jpg", 40'000);
    }
    for (const char* name : {"DSC_3001.JPG", "DSC_3002.JPG", "Bouquet.tif", "First Dance.jpeg"})
        dropped.push_back(makeFile(name, 40'000));
    ASSERT_TRUE(drop(dropped));
    window().ListBoxPath->setListIndex(2);
    save(grabWindow(window()), folder / "main-window-image-list.png");

    // Slow replies keep both jobs under way while they are pictured.
    service().setReplyDelay(std::chrono::milliseconds(40));
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 1; }));
    chooseEvent("A & B");
    chooseCollection("Portraits");
    ASSERT_TRUE(drop({ceremony}));
    pressUpload();
    const auto uploads = activeFTPUploadWindow;
    ASSERT_TRUE(waitFor([&] {
        return jobs().size() == 2 && !framework::SmoothResizeRunning(*uploads)
            && service().model().registrations().size() >= 3;
    }));
    save(grabWindow(*uploads), folder / "uploads-window-running-jobs.png");

    service().setReplyDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(waitFor([&] { return service().model().registrations().size() == 22 && jobsFinished(); },
                        std::chrono::seconds(90)));
}

} // namespace
