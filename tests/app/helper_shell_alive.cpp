// The program's own start-up and event loop, driven through one upload with
// pauses between the steps, for tests of the process's life (signals, exit).
// The stand-in runs in another process; its settings come from the
// environment as the program reads them, the rest from the command line:
//   helper_shell_alive MODE HOME RESOURCES TIME_SCALE PAUSE_MS IMAGE...
// MODE "upload": log in, pause, choose the event, pause, add the images,
// pause, press Upload and wait for the job's end; prints "completed".
// MODE "exit": the same up to Upload, then ends the process with exit(1)
// from inside the event loop, as the platform does when its display
// connection breaks; prints "exiting" first.
// MODE "quit": the same up to Upload, then quits the program as the menu
// does while the job's requests are still under way, answering Yes to the
// uploads window's question; prints "quitting".
// MODE "quit-no": the same up to Upload, then chooses File > Quit and answers
// No; prints "asked with every window open" when no window had closed before
// the question, and "still open" when none has after it; then waits for the
// job's end, prints "completed" and quits.
// MODE "quit-yes": the same up to Upload, then waits until a registration is
// on its way and the service has had a moment to take it, chooses File > Quit
// and answers Yes; prints "quitting".
// Always the demo account's event 1101 and collection 1201.

#include "framework/Application.h"
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/CredentialStore.h"
#include "framework/DialogAnswer.h"
#include "framework/DialogResponder.h"
#include "framework/Launcher.h"
#include "framework/Listbox.h"
#include "framework/MessageDialogButton.h"
#include "framework/MenuItem.h"
#include "framework/PopupMenu.h"
#include "framework/Runtime.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/TextField.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "app/ProgramMain.h"
#include "app/WindowLogin.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "helper_shell_alive: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(4);
}

void waitFor(const std::function<bool()>& done, const std::string& what)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline)
            fail(what + ": not within a minute");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// Real time: the stand-in closes idle connections by its own clock.
void pause(int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

int rowTagged(const framework::PopupMenu& menu, int tag)
{
    for (int row = 0; row < menu.ListCount(); ++row)
        if (!menu.RowTag(row).isEmpty() && menu.RowTag(row).toInt() == tag)
            return row;
    return -1;
}

void drive(const std::string& mode, int pauseMs, const std::vector<std::string>& images)
{
    const auto login = activeLoginWindow;
    if (!login)
        fail("no login window");
    login->TextFieldAcctNo->setText("PW20417");
    login->TextFieldPassword->setText("demo-upload");
    login->CheckBoxRemember->setValue(false);
    login->BevelButtonLogin->Push();
    waitFor(
        [] {
            const auto main = activeUploadWindow;
            return main && main->loggedIn && !main->policy.empty() && !main->signature.empty()
                   && rowTagged(*main->PopupMenuEvents, 1101) >= 0;
        },
        "login");
    const auto main = activeUploadWindow;

    pause(pauseMs);
    main->PopupMenuEvents->setListIndex(rowTagged(*main->PopupMenuEvents, 1101));
    waitFor([&] { return rowTagged(*main->PopupMenuCollection, 1201) >= 0; }, "the event's collections");
    main->PopupMenuCollection->setListIndex(rowTagged(*main->PopupMenuCollection, 1201));

    framework::DialogResponder::instance().queue(framework::DialogAnswer::files(images));
    main->BevelButtonImportFiles->Push();
    waitFor([&] { return main->ListBoxPath->ListCount() == static_cast<int>(images.size()); }, "the image list");

    pause(pauseMs);
    main->BevelButtonUpload->Push();
    waitFor([] { return activeFTPUploadWindow && !activeFTPUploadWindow->groupCCFTPUpload.empty(); }, "the job");
    if (mode == "exit") {
        std::printf("exiting\n");
        std::fflush(stdout);
        std::exit(1);
    }
    if (mode == "quit") {
        std::printf("quitting\n");
        std::fflush(stdout);
        framework::DialogResponder::instance().queue(
            framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
        framework::Application::Quit();
        return;
    }
    const auto chooseQuit = [] { MenuBar1::ImplicitInstance()->findItem("FileQuit")->trigger(); };
    if (mode == "quit-no") {
        auto& responder = framework::DialogResponder::instance();
        responder.queue(framework::DialogAnswer::press(framework::MessageDialogButtonRole::Alternate));
        responder.setAnswerObserver([](const framework::DialogRecord&, const framework::DialogAnswer&) {
            if (activeUploadWindow && activeFTPUploadWindow)
                std::printf("asked with every window open\n");
        });
        chooseQuit();
        responder.setAnswerObserver({});
        if (activeUploadWindow && activeFTPUploadWindow && activeUploadWindow->isOpen()
            && activeFTPUploadWindow->isOpen() && !framework::Application::isQuitting())
            std::printf("still open\n");
        std::fflush(stdout);
    }
    if (mode == "quit-yes") {
        const auto job = activeFTPUploadWindow->groupCCFTPUpload.front();
        waitFor(
            [&] {
                for (int k = 0; k < CCFTPUpload::kChannels; ++k)
                    if (job->channel(k).stage == UploadChannel::Stage::Registering)
                        return true;
                return job->jobFinished;
            },
            "a registration on its way");
        pause(60);
        std::printf("quitting\n");
        std::fflush(stdout);
        framework::DialogResponder::instance().queue(
            framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
        chooseQuit();
        return;
    }
    const auto job = activeFTPUploadWindow->groupCCFTPUpload.front();
    waitFor([&] { return job->jobFinished || job->hasStopped(); }, "the upload");
    if (!job->jobFinished)
        fail("the job stopped");
    std::printf("completed\n");
    std::fflush(stdout);
    framework::Application::Quit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: %s upload|exit|quit|quit-no|quit-yes HOME RESOURCES TIME_SCALE PAUSE_MS IMAGE...\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string home = argv[2];
    const int pauseMs = std::atoi(argv[5]);
    std::vector<std::string> images(argv + 6, argv + argc);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // What programMain does, with the driver's hands in the event loop.
    int platformArgc = 1;
    framework::Runtime::initialize(platformArgc, argv);
    auto& seams = framework::Seams::instance();
    seams.documentsFolder = home + "/Documents";
    seams.desktopFolder = home + "/Desktop";
    seams.resourcesFolder = argv[3];
    seams.timeScale = std::atof(argv[4]);
    framework::Settings::reload();
    framework::CredentialStore::useInMemoryStore(true);
    framework::Launcher::recordOnly(true);
    framework::DialogResponder::instance().activate();
    registerClasses();
    QTimer::singleShot(0, [&] { drive(mode, pauseMs, images); });
    startApplication();
    releaseGlobals();
    framework::Application::unregisterApplication();
    framework::DialogResponder::instance().deactivate();
    return framework::Runtime::shutdown();
}
