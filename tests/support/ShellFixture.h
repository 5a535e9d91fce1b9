#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {
class PopupMenu;
class Window;
}

namespace standin {
class StandinServer;
struct LoggedRequest;
}

namespace testsupport {

// A fresh user for each test: a temporary home with Documents and Desktop,
// the project pictures from the source tree, an in-memory credential store,
// recorded (never opened) URLs, a fixed screen and version. Everything the
// program keeps in globals is reset when the test ends.
class ShellFixture : public ::testing::Test {
public:
    ShellFixture();
    ~ShellFixture() override;

    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path documents() const { return home_ / "Documents"; }
    std::filesystem::path desktop() const { return home_ / "Desktop"; }
    // Documents/VNMPlinthwayUploads
    std::filesystem::path workingFolder() const;
    // Makes the working folder and writes one of its files.
    void writeWorkingFile(const std::string& name, const std::string& content);
    static std::string readFile(const std::filesystem::path& path);
    // The source tree and the build tree.
    static std::filesystem::path sourceDir();
    static std::filesystem::path binaryDir();

    // Starts the stand-in on loopback and points the settings at it (the web
    // endpoint over TLS with the stand-in's test CA).
    standin::StandinServer& startStandin(const std::string& seedJson = {});
    standin::StandinServer* standin() { return standin_.get(); }
    // The started stand-in.
    standin::StandinServer& service() { return *standin_; }

    // The requests the stand-in received for `path`, oldest first, and how many.
    std::vector<standin::LoggedRequest> requestsFor(std::string_view path);
    std::size_t requestCount(std::string_view path);
    // The decoded value of a query parameter ("" when absent).
    static std::string queryValue(const standin::LoggedRequest& request, const std::string& name);

    // The program's own start: file types, App with its menu bar and handlers,
    // as the start sequence makes them (no window, no event loop).
    void startApplicationObject();
    // Opens a plain window that stays open, so that closing the windows under
    // test does not end the program (here the last closed window quits).
    void keepApplicationRunning();

private:
    std::filesystem::path home_;
    std::unique_ptr<standin::StandinServer> standin_;
    std::shared_ptr<framework::Window> anchor_;
};

// The stored texts of a pop-up menu's rows, top to bottom.
std::vector<std::string> rowTexts(const framework::PopupMenu& menu);

} // namespace testsupport

namespace framework {
class RectControl;
}

namespace testsupport {

// Input as the user gives it, delivered to the control's widget.
void click(framework::RectControl& control, int x = 2, int y = 2);
void mouseEnter(framework::RectControl& control);
void mouseLeave(framework::RectControl& control);
// A key press with the key's Qt code (Qt::Key_Return is 0x01000004, Qt::Key_Enter 0x01000005).
void pressKey(framework::RectControl& control, int qtKey, const std::string& text = {});

} // namespace testsupport
