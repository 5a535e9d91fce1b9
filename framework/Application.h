#pragma once

#include <functional>
#include <memory>

namespace framework {

class MenuBar;

// The application object. The program makes one subclass instance and
// registers it; Instance() returns it from then on.
class Application : public std::enable_shared_from_this<Application> {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    static std::shared_ptr<Application> instance();
    static void registerApplication(const std::shared_ptr<Application>& app);
    // Tests drop the registered object between cases.
    static void unregisterApplication();

    std::shared_ptr<MenuBar> menuBar() const { return menuBar_; }
    void setMenuBar(const std::shared_ptr<MenuBar>& bar) { menuBar_ = bar; }

    // The application's version numbers.
    int MajorVersion() const;
    int MinorVersion() const;
    int BugVersion() const;

    // Whether the application quits when its last window closes. On platforms
    // without an application-wide menu bar nothing would remain to choose a
    // command from, so it is on there whatever the program asked for.
    bool AutoQuit() const { return autoQuit_; }
    void setAutoQuit(bool value) { autoQuit_ = value; }
    static bool quitsWithLastWindow();
    // Whether the platform shows one menu bar for the whole application (at
    // the top of the screen); elsewhere each document window carries it.
    static bool hasApplicationMenuBar();

    // Runs the pending events, and those that arrive meanwhile, until none
    // is pending or `milliseconds` (at the time scale) have passed, whichever
    // comes first; 0 runs what is pending now and returns.
    static void DoEvents(int milliseconds = 0);
    // Runs events as they come until `milliseconds` (at the time scale) have
    // passed, sleeping while none is pending: a timed wait that keeps the
    // windows answering without keeping a processor busy.
    static void RunEventsFor(int milliseconds);
    // Gives other threads a turn.
    static void YieldToNextThread();
    // Runs `work` from the event loop, after the events already waiting:
    // long work goes on in slices while the windows keep answering.
    static void CallLater(std::function<void()> work);
    // From any thread: runs `work` on the interface thread, from its event
    // loop, after the events already waiting there. The caller never waits
    // for it; without an event loop nothing runs.
    static void CallOnInterfaceThread(std::function<void()> work);
    // Asks every open window whether it may close (CancelClose); when one
    // keeps itself open, nothing closes and the program runs on. Otherwise
    // closes every window and ends the event loop.
    static void Quit();
    static bool isQuitting();

    // Called by windows.
    static void lastWindowClosed();

private:
    std::shared_ptr<MenuBar> menuBar_;
    bool autoQuit_ = false;
};

} // namespace framework
