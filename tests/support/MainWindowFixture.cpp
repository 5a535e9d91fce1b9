#include "support/MainWindowFixture.h"

#include "framework/Application.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Launcher.h"
#include "framework/PopupMenu.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "mainwindow/MainWindowRequests.h"
#include "mainwindow/WindowUpload.h"
#include "shell/MenuBar1.h"
#include "shell/OpenWindows.h"
#include "standin/StandinServer.h"
#include "support/Pump.h"

#include <cstdlib>
#include <random>

namespace testsupport {

namespace {

std::filesystem::path makeHome()
{
    std::random_device random;
    auto home = std::filesystem::temp_directory_path() / ("plinthway-main-" + std::to_string(random()));
    std::filesystem::create_directories(home / "Documents");
    std::filesystem::create_directories(home / "Desktop");
    return home;
}

standin::ModelSeed seed()
{
    standin::ModelSeed s;
    s.accounts.push_back({MainWindowFixture::kAccount, "secret", "photographer@example.org", 1000, 0, false});
    s.events.push_back({5, MainWindowFixture::kAccount, "A & B", false});
    s.events.push_back({6, MainWindowFixture::kAccount, "C", false});
    s.collections.push_back({51, 5, "Portraits"});
    s.categories.push_back({61, 5, "Ceremony"});
    s.categories.push_back({62, 5, "Party"});
    return s;
}

} // namespace

MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::SetUp()
{
    home_ = makeHome();
    auto& seams = framework::Seams::instance();
    seams.documentsFolder = (home_ / "Documents").string();
    seams.desktopFolder = (home_ / "Desktop").string();
    if (const char* source = std::getenv("PLINTHWAY_TEST_SOURCE_DIR"))
        seams.resourcesFolder = (std::filesystem::path(source) / "resources").string();
    seams.screenWidth = 1440;
    seams.screenHeight = 900;
    seams.timeScale = 0.01;

    standin_ = std::make_unique<standin::StandinServer>();
    const auto started = standin_->start();
    ASSERT_TRUE(started.ok) << started.error;
    standin_->model().reset(seed());
    for (const auto& [name, value] : standin_->environment())
        ::setenv(name.c_str(), value.c_str(), 1);
    framework::Settings::reload();
    framework::Launcher::recordOnly(true);
}

void MainWindowFixture::TearDown()
{
    for (const auto& window : framework::Window::openWindows())
        window->closeFor(true);
    activeLoginWindow = nullptr;
    activeUploadWindow = nullptr;
    activeFTPUploadWindow = nullptr;
    activeProgressWindow = nullptr;
    MenuBar1::releaseImplicitInstance();
    framework::Launcher::reset();
    framework::Seams::reset();
    if (standin_)
        standin_->stop();
    standin_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::shared_ptr<WindowUpload> MainWindowFixture::logIn(const std::string& account)
{
    auto window = framework::Window::ImplicitInstance<WindowUpload>();
    window->loggedIn = true;
    window->accountNo = account;
    window->initialize();
    window->signature = "";
    window->policy = "";
    window->HTTPSocketGetEvents->Post(mainwindow::webUrl(std::string(mainwindow::kGetEvents) + "?acct_no="
                                                         + framework::EncodeURLComponent(account)));
    window->HTTPSocketSignature->Post(mainwindow::webUrl(mainwindow::kGetSignature));
    return window;
}

void MainWindowFixture::waitForLoginReplies(const WindowUpload& window)
{
    ASSERT_TRUE(pumpUntil([&] {
        return !window.HTTPSocketVersion->isBusy() && !window.HTTPSocketGetEvents->isBusy()
               && !window.HTTPSocketSignature->isBusy();
    }));
}

void MainWindowFixture::chooseEvent(WindowUpload& window, int row)
{
    window.PopupMenuEvents->setListIndex(row);
    ASSERT_TRUE(pumpUntil([&] { return !window.HTTPSocketGetCols->isBusy() && !window.HTTPSocketGetCats->isBusy(); }));
}

std::vector<standin::LoggedRequest> MainWindowFixture::requestsFor(std::string_view path)
{
    return standin_->requestLog().entriesFor(std::string(path));
}

std::string MainWindowFixture::queryValue(const standin::LoggedRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.query)
        if (key == name)
            return value;
    return {};
}

std::vector<std::string> rowsOf(const framework::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (int i = 0; i < menu.ListCount(); ++i)
        rows.push_back(menu.List(i));
    return rows;
}

} // namespace testsupport
