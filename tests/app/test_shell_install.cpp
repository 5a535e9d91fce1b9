// The program as a Linux desktop meets it: installed into a prefix of its
// own, every file where the desktop looks for it, a desktop entry the
// desktop accepts, and the program started from that entry showing its login
// window with its pictures. The program runs in a process of its own on Qt's
// headless "minimal" platform, which writes every frame the program puts on
// its screen into the child's working folder (QT_DEBUG_BACKINGSTORE), so the
// window is seen from outside, as a display would show it, with nothing of
// the test inside the installed program.

#include "harness/ChildProcess.h"
#include "support/LoopbackListener.h"
#include "support/ShellFixture.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ShellFixture;
using Clock = std::chrono::steady_clock;

const char* const kProgramFolder = "plinthway-uploader";
const char* const kEntryName = "plinthway-uploader.desktop";
const char* const kIconName = "plinthway-uploader";
// The login window's designed width; its frame is the window's content.
const int kLoginWindowWidth = 426;

struct Finished {
    int exitCode = -1;
    std::string output;
};

class ShellInstall : public ShellFixture {
protected:
    fs::path prefix() const { return home() / "prefix"; }

    Finished run(const std::vector<std::string>& arguments, const std::string& name)
    {
        drive::ChildProcess child;
        drive::ChildProcess::Setup setup;
        setup.arguments = arguments;
        setup.log = home() / (name + ".log");
        Finished result;
        if (const std::string error = child.start(setup); !error.empty()) {
            result.output = error;
            return result;
        }
        child.waitUntil(Clock::now() + std::chrono::seconds(120));
        if (child.running())
            child.kill(SIGKILL);
        result.exitCode = child.exitCode();
        result.output = readFile(setup.log);
        return result;
    }

    // What `cmake --install` of the tests' own build puts into the prefix.
    void install()
    {
        const Finished installed = run({PLINTHWAY_TEST_CMAKE_COMMAND, "--install", binaryDir().string(), "--prefix",
                                   prefix().string()},
                                  "install");
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }

    fs::path entryPath() const { return prefix() / "share" / "applications" / kEntryName; }

    // The keys of the entry's [Desktop Entry] group.
    std::map<std::string, std::string> entryKeys() const
    {
        std::map<std::string, std::string> keys;
        std::istringstream lines(readFile(entryPath()));
        bool inGroup = false;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.front() == '[')
                inGroup = line == "[Desktop Entry]";
            else if (const auto equals = line.find('='); inGroup && equals != std::string::npos)
                keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return keys;
    }

    // The program the entry starts: its Exec line, one quoted path.
    fs::path entryProgram() const
    {
        std::string exec = entryKeys()["Exec"];
        if (exec.size() >= 2 && exec.front() == '"' && exec.back() == '"')
            exec = exec.substr(1, exec.size() - 2);
        return exec;
    }

    // Starts the program, waits until a frame of its login window shows the
    // logo, and says what it saw when none did.
    ::testing::AssertionResult showsLoginWindowWithLogo(const fs::path& program)
    {
        const fs::path frames = home() / "frames";
        fs::create_directories(frames);
        int port = 0;
        const int listener = testsupport::loopbackListener(port);
        ::close(listener);
        const std::string nowhere = "https://127.0.0.1:" + std::to_string(port) + "/";

        drive::ChildProcess child;
        drive::ChildProcess::Setup setup;
        setup.arguments = {program.string()};
        setup.log = home() / "program.log";
        setup.environment = {
            {"QT_QPA_PLATFORM", "minimal"},
            {"QT_DEBUG_BACKINGSTORE", "1"},
            {"HOME", home().string()},
            {"XDG_CONFIG_HOME", (home() / ".config").string()},
            {"PLINTHWAY_WEB_URL", nowhere},
            {"PLINTHWAY_STORAGE_URL", nowhere},
            {"PLINTHWAY_INSTALLER_URL", nowhere},
            {"PLINTHWAY_SITE_URL", nowhere},
        };
        if (const std::string error = child.start(setup, frames); !error.empty())
            return ::testing::AssertionFailure() << error;

        std::string seen = "no frame";
        std::set<fs::path> looked;
        const auto giveUp = Clock::now() + std::chrono::seconds(90);
        while (Clock::now() < giveUp) {
            const bool ended = !child.running();
            for (const auto& entry : fs::directory_iterator(frames)) {
                if (looked.count(entry.path()))
                    continue;
                // A frame still being written does not load; the next look finds it whole.
                const QImage frame(QString::fromStdString(entry.path().string()));
                if (frame.isNull())
                    continue;
                looked.insert(entry.path());
                const int logo = logoPixels(frame);
                if (frame.width() == kLoginWindowWidth && logo > 0) {
                    child.kill(SIGKILL);
                    return ::testing::AssertionSuccess();
                }
                seen = entry.path().filename().string() + ": " + std::to_string(frame.width()) + " x " +
                       std::to_string(frame.height()) + ", " + std::to_string(logo) + " pixels of the logo";
            }
            if (ended)
                return ::testing::AssertionFailure()
                       << program << " ended (" << child.exitCode() << ") before its login window showed the logo; "
                       << seen << "\n" << readFile(setup.log);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        child.kill(SIGKILL);
        return ::testing::AssertionFailure() << "no frame of " << program << " showed the login window with the logo; "
                                             << seen << "\n" << drive::ChildProcess::tail(setup.log, 4000);
    }

    // The logo's slate (its column and its first word) in the frame's top
    // part, where the login window draws it; nothing else there has it.
    static int logoPixels(const QImage& frame)
    {
        const QColor slate(54, 61, 74);
        int count = 0;
        for (int y = 0; y < std::min(frame.height(), 120); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor pixel = frame.pixelColor(x, y);
                if (std::abs(pixel.red() - slate.red()) <= 3 && std::abs(pixel.green() - slate.green()) <= 3 &&
                    std::abs(pixel.blue() - slate.blue()) <= 3)
                    ++count;
            }
        return count >= 30 ? count : 0;
    }
};

// A program on the search path, as a shell finds it.
std::string onPath(const std::string& name)
{
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return (fs::path(folder) / name).string();
    return name;
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    return ShellFixture::readFile(a) == ShellFixture::readFile(b);
}

// Mean difference per channel, alpha included, of two pictures of one size.
double difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                     std::abs(qAlpha(p) - qAlpha(q));
        }
    return total / (4.0 * x.width() * x.height());
}

} // namespace

TEST_F(ShellInstall, EveryFileGoesWhereTheDesktopLooksForIt)
{
    ASSERT_NO_FATAL_FAILURE(install());

    const fs::path program = prefix() / "bin" / "PlinthwayUploader";
    EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program;
    EXPECT_FALSE(fs::exists(prefix() / "Resources")) << "no Linux layout has it";

    // The pictures, byte for byte, in the program's own data folder.
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(sourceDir() / "resources"))
        if (entry.path().extension() == ".png")
            pictures.push_back(entry.path());
    ASSERT_FALSE(pictures.empty());
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.filename().string());
        const fs::path installed = prefix() / "share" / kProgramFolder / picture.filename();
        ASSERT_TRUE(fs::exists(installed)) << installed;
        EXPECT_TRUE(sameBytes(installed, picture));
    }

    // The icon theme's sizes, each the logo's plinth on a square of that size:
    // drawn at a whole multiple where one fits, so its edges stay sharp.
    const QImage logo(QString::fromStdString((sourceDir() / "resources" / "PlinthwayLogo.png").string()));
    ASSERT_FALSE(logo.isNull());
    const int side = logo.height();
    const QImage plinth = logo.copy(0, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    struct Size {
        int pixels;
        int wholeMultiple;  // 0: scaled down
    };
    const std::vector<Size> sizes = {{16, 0}, {24, 0}, {32, 0}, {48, 0}, {64, 1}, {128, 2}, {256, 4}};
    for (const auto& [pixels, multiple] : sizes) {
        SCOPED_TRACE(std::to_string(pixels));
        const std::string folder = std::to_string(pixels) + "x" + std::to_string(pixels);
        const fs::path path = prefix() / "share" / "icons" / "hicolor" / folder / "apps" / (std::string(kIconName) + ".png");
        const QImage icon(QString::fromStdString(path.string()));
        ASSERT_FALSE(icon.isNull()) << path;
        ASSERT_EQ(icon.width(), pixels);
        ASSERT_EQ(icon.height(), pixels);
        if (multiple > 0) {
            const int margin = (pixels - side * multiple) / 2;
            const QImage drawn = icon.copy(margin, margin, side * multiple, side * multiple);
            EXPECT_EQ(drawn.scaled(side, side).convertToFormat(QImage::Format_ARGB32), plinth)
                << "every pixel of the plinth, " << multiple << " by " << multiple;
            int marked = 0;
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x)
                    if (!QRect(margin, margin, side * multiple, side * multiple).contains(x, y) &&
                        qAlpha(icon.pixel(x, y)) != 0)
                        ++marked;
            EXPECT_EQ(marked, 0) << "a clear margin";
        } else {
            EXPECT_LT(difference(icon, plinth.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 2.0);
        }
    }

    // The desktop entry: valid, starting the installed program, with the icon.
    ASSERT_TRUE(fs::exists(entryPath())) << entryPath();
    const Finished validated = run({onPath("desktop-file-validate"), entryPath().string()}, "validate");
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_EQ(validated.output, "") << "neither error nor warning nor hint";
    const auto keys = entryKeys();
    EXPECT_EQ(entryProgram(), program);
    EXPECT_EQ(keys.count("Icon") ? keys.at("Icon") : "", kIconName);
    // The window's class, as the platform names it, ties its windows to the entry.
    EXPECT_EQ(keys.count("StartupWMClass") ? keys.at("StartupWMClass") : "", "PlinthwayUploader");
}

// The build tree is laid out as the install is, so the program finds its
// pictures in both from its own place.
TEST_F(ShellInstall, TheProgramShowsItsLoginWindowWithItsPictures)
{
    struct Case {
        const char* what;
        bool installed;
    };
    for (const auto& [what, installed] : {Case{"from the build tree", false}, Case{"installed, from its entry", true}}) {
        SCOPED_TRACE(what);
        fs::path program = binaryDir() / "bin" / "PlinthwayUploader";
        if (installed) {
            ASSERT_NO_FATAL_FAILURE(install());
            program = entryProgram();
            ASSERT_FALSE(program.empty()) << readFile(entryPath());
        }
        EXPECT_TRUE(showsLoginWindowWithLogo(program));
        fs::remove_all(home() / "frames");
    }
}
