/*
 * Keeps the registered application object and the process-wide quit state, and runs Qt's events on
 * request. Quitting takes two passes: Quit() first asks the open windows, and only when they agree
 * does it set the quitting flag, close them and end the event loop. A last window closing on its
 * own comes in through lastWindowClosed() and takes the same path. The flags have no lock, so
 * quitting belongs on the interface thread.
 */
#include "framework/Application.h"

#include "framework/AppVersion.h"
#include "framework/MenuBar.h"
#include "framework/Seams.h"
#include "framework/Window.h"
#include "framework/private/QueuedCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace framework {

namespace {

std::shared_ptr<Application>& registered()
{
    static std::shared_ptr<Application> app;
    return app;
}

bool& quitting()
{
    static bool flag = false;
    return flag;
}

// The windows are being asked whether the application may quit.
bool& askingToQuit()
{
    static bool flag = false;
    return flag;
}

// Whether every open window lets the application quit. A window's question
// runs other events, which may open or close windows: each window open at
// any point is asked once.
bool everyWindowAgrees()
{
    // Holding the windows by shared_ptr keeps a closed one alive, so a new window cannot get its
    // address and pass for one already asked.
    std::vector<std::shared_ptr<Window>> asked;
    // The search starts over after each answer, because the answer may have changed the list. With
    // A and B open, and A's question opening C, all three are asked before the result is true.
    for (;;) {
        std::shared_ptr<Window> next;
        for (const auto& window : Window::openWindows())
            if (std::find(asked.begin(), asked.end(), window) == asked.end()) {
                next = window;
                break;
            }
        if (!next)
            return true;
        asked.push_back(next);
        if (next->isOpen() && next->Event_CancelClose(true))
            return false;
    }
}

} // namespace

Application::Application() = default;
Application::~Application() = default;

std::shared_ptr<Application> Application::instance()
{
    return registered();
}

void Application::registerApplication(const std::shared_ptr<Application>& app)
{
    registered() = app;
}

void Application::unregisterApplication()
{
    registered().reset();
    // Left set, the flag would make the next registered application's Quit() return at once.
    quitting() = false;
}

int Application::MajorVersion() const { return appVersion().major; }
int Application::MinorVersion() const { return appVersion().minor; }
int Application::BugVersion() const { return appVersion().bug; }

bool Application::quitsWithLastWindow()
{
#if defined(Q_OS_MACOS)
    auto app = instance();
    return app && app->AutoQuit();
#else
    return true;
#endif
}

bool Application::hasApplicationMenuBar()
{
#if defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

void Application::DoEvents(int milliseconds)
{
    if (milliseconds <= 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, Seams::scaledMilliseconds(milliseconds));
}

void Application::RunEventsFor(int milliseconds)
{
    if (milliseconds <= 0) {
        DoEvents();
        return;
    }
    QEventLoop loop;
    // The loop is the timer's context object, so a timeout cannot reach it once it is gone.
    // QCoreApplication::exit() also ends this loop, which cuts the wait short.
    QTimer::singleShot(Seams::scaledMilliseconds(milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void Application::CallLater(std::function<void()> work)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

void Application::CallOnInterfaceThread(std::function<void()> work)
{
    if (QCoreApplication* const app = QCoreApplication::instance())
        detail::postQueuedCall(app, std::move(work));
}

void Application::YieldToNextThread()
{
    QThread::yieldCurrentThread();
}

void Application::Quit()
{
    // A window's question runs events, so Quit() can be called again from inside it; that call
    // returns here and leaves the decision to the outer one.
    if (quitting() || askingToQuit())
        return;
    // No window closes before each has had its say, so that a No anywhere
    // leaves everything as it was.
    askingToQuit() = true;
    const bool agreed = everyWindowAgrees();
    askingToQuit() = false;
    if (!agreed)
        return;
    // Set before the first close, so that lastWindowClosed() does not start another Quit(). It
    // stays set until unregisterApplication().
    quitting() = true;
    for (const auto& window : Window::openWindows())
        window->closeFor(true, true);
    QCoreApplication::exit(0);
}

bool Application::isQuitting()
{
    return quitting();
}

void Application::lastWindowClosed()
{
    if (!quitting() && quitsWithLastWindow() && instance())
        Quit();
}

} // namespace framework
