#include "support/DialogsFixture.h"

#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/PopupMenu.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Text.h"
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
    s.accounts.push_back({DialogsFixture::kAccount, "secret", DialogsFixture::kEmail, 1000, 0, false});
    s.accounts.push_back({DialogsFixture::kAccountWithoutEvents, "secret", "other@example.org", 1000, 0, false});
    // The third field of a collection or category below is the event it belongs to: 51, 61 and 62
    // hang on event 5, which leaves event 6 with empty lists.
    s.events.push_back({5, DialogsFixture::kAccount, "A & B", false});
    s.events.push_back({6, DialogsFixture::kAccount, "C", false});
    s.collections.push_back({51, 5, "Portraits"});
    s.categories.push_back({61, 5, "Ceremony"});
    s.categories.push_back({62, 5, "Party"});
    return s;
}

} // namespace

void DialogsFixture::SetUp()
{
    ShellFixture::SetUp();
    auto& seams = framework::Seams::instance();
    seams.screenWidth = 1440;
    seams.screenHeight = 900;
    // The version the stand-in calls current, so the check after login stays silent.
    seams.majorVersion = 1;
    seams.minorVersion = 0;
    seams.bugVersion = 0;
    startStandin();
    service().model().reset(seed());
    keepApplicationRunning();
}

std::shared_ptr<WindowUpload> DialogsFixture::openMainWindow(const std::string& account)
{
    auto window = acceptLogin(account);
    EXPECT_TRUE(window) << "the login window did not hand over";
    // EXPECT_TRUE records the failure but does not return, so a test has to check for null itself.
    if (!window)
        return nullptr;
    EXPECT_TRUE(pumpUntil([&] {
        return !window->HTTPSocketVersion->isBusy() && !window->HTTPSocketGetEvents->isBusy()
               && !window->HTTPSocketSignature->isBusy();
    }));
    return window;
}

void DialogsFixture::chooseEvent(WindowUpload& window, int row)
{
    // The wait below only looks for idle sockets, so it counts on this call having started both
    // requests by the time it returns.
    window.PopupMenuEvents->setListIndex(row);
    EXPECT_TRUE(pumpUntil([&] { return !window.HTTPSocketGetCols->isBusy() && !window.HTTPSocketGetCats->isBusy(); }));
}

void DialogsFixture::answerNext(std::string_view path, const std::string& body)
{
    service().injectFault(std::string(path), standin::Fault::withStatus(200, body));
}

std::vector<std::shared_ptr<framework::Window>> DialogsFixture::openWindows()
{
    return framework::Window::openWindows();
}

} // namespace testsupport
