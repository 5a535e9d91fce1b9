#include "support/MainWindowFixture.h"

#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/PopupMenu.h"
#include "framework/Seams.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "standin/StandinServer.h"
#include "support/LoginHandOver.h"
#include "support/Pump.h"

namespace testsupport {

namespace {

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
    ShellFixture::SetUp();
    // A failed ASSERT in the base only leaves the base's SetUp, so it has to be checked for here.
    if (HasFatalFailure())
        return;
    auto& seams = framework::Seams::instance();
    // These replace the 1280 x 800 that ShellFixture has just set, so they must come after its
    // SetUp.
    seams.screenWidth = 1440;
    seams.screenHeight = 900;
    seams.timeScale = 0.01;

    startStandin();
    ASSERT_FALSE(HasFailure()) << "the stand-in did not start";
    service().model().reset(seed());
}

std::shared_ptr<WindowUpload> MainWindowFixture::logIn(const std::string& account)
{
    auto window = acceptLogin(account);
    EXPECT_TRUE(window) << "the login window did not hand over";
    return window;
}

void MainWindowFixture::waitForLoginReplies(const WindowUpload& window)
{
    // On a time-out the ASSERT leaves this helper only; the test is marked as failed, but its
    // caller goes on.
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

} // namespace testsupport
