/*
 * Tests the life of a window and what runs on the event loop around it: timers, deferred calls,
 * menus and the table of plugin functions. TracingWindow writes each framework call it receives
 * into a vector owned by the test, and the tests compare that vector with the expected order.
 * Events arrive only while the loop runs, so tests pump it before they look at timers, sizes or
 * positions. An open window is held by the framework and not just by the test, so the WindowTest
 * fixture closes what is left and resets the shared state.
 */
#include "framework/Application.h"
#include "framework/MenuBar.h"
#include "framework/Seams.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace framework;

namespace {

// Records the order of the framework's calls into a window.
class TracingWindow : public Window {
public:
    // Not owned. Null turns recording off, which is needed before the vector goes away while the
    // window may still be called.
    std::vector<std::string>* trace = nullptr;
    bool veto = false;
    // Put before each entry, to tell windows that share a trace apart.
    std::string tag;
    // Lets the tests drive the timer directly and still look at it after the window has closed.
    std::shared_ptr<Timer> tick;

    explicit TracingWindow(std::vector<std::string>* t = nullptr, bool designedVisible = true)
        : trace(t), visible(designedVisible) {}

    // Properties are applied before any control exists. Visible decides whether creation goes on
    // to open the window or leaves that to Show.
    void Layout() override
    {
        log("Layout");
        applyWindowProperties({{"Width", 320}, {"Height", 200}, {"Title", std::string("Trace")}, {"Visible", visible}, {"Resizeable", false}});
    }
    void CreateControls() override
    {
        log("CreateControls");
        // Mode 0 is off, so the timer stays silent until a test starts it. The handler is
        // connected after addControl and still hears Open, because controls are opened only once
        // CreateControls has returned.
        tick = addControl<Timer>("tick", {{"Mode", 0}, {"Period", 100}});
        tick->Open.connect([this] { log("tick.Open"); });
    }
    void Event_Open() override { log("Open"); }
    // Returning true keeps the window open. The argument tells a quit of the application from the
    // closing of a single window, and the trace keeps the two apart.
    bool Event_CancelClose(bool quitting) override { log(quitting ? "CancelClose(quit)" : "CancelClose"); return veto; }
    void Event_Close() override { log("Close"); }
    void Event_Resized() override { log("Resized"); }

private:
    void log(const std::string& s) { if (trace) trace->push_back(tag + s); }
    bool visible;
};

class WindowTest : public ::testing::Test {
protected:
    // Windows outlive the pointers of the test that made them, so any still open are closed here.
    // Closing writes to the trace, hence the pointer is cleared first.
    void TearDown() override
    {
        for (auto& w : Window::openWindows()) {
            if (auto traced = std::dynamic_pointer_cast<TracingWindow>(w))
                traced->trace = nullptr; // the trace lived on the test's stack
            w->closeFor(true);
        }
        Application::unregisterApplication();
        Seams::reset();
    }
};

} // namespace

TEST_F(WindowTest, ConstructionRunsLayoutControlsThenOpenAndKeepsTheWindowAlive)
{
    std::vector<std::string> trace;
    std::weak_ptr<TracingWindow> weak;
    {
        // The only strong pointer of the test ends with this block. What keeps the window alive
        // after it can only be the framework.
        auto w = Window::create<TracingWindow>(&trace);
        weak = w;
        EXPECT_TRUE(w->isOpen());
        EXPECT_EQ(w->Width(), 320);
        EXPECT_EQ(w->Height(), 200);
        EXPECT_EQ(w->Title(), "Trace");
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"Layout", "CreateControls", "tick.Open", "Open"}));
    ASSERT_FALSE(weak.expired()) << "an open window is kept alive by the framework";
    // Asking for the implicit instance finds the window already open instead of making another.
    EXPECT_EQ(Window::ImplicitInstance<TracingWindow>(), weak.lock());

    // The temporary pointer holds the window during the call and is dropped at the end of the
    // statement, so the next line can see it released.
    weak.lock()->Close();
    EXPECT_TRUE(weak.expired()) << "a closed window is released";
    EXPECT_EQ(trace.back(), "Close");
}

TEST_F(WindowTest, CancelCloseVetoKeepsTheWindowOpenAndQuitClosesAll)
{
    std::vector<std::string> trace;
    auto w = Window::create<TracingWindow>(&trace);
    w->veto = true;
    EXPECT_FALSE(w->Close());
    EXPECT_TRUE(w->isOpen());
    w->veto = false;
    // Made without a trace, so its events do not mix with those of the first window.
    auto second = Window::create<TracingWindow>();
    ASSERT_EQ(Window::openWindows().size(), 2u);
    Application::Quit();
    EXPECT_TRUE(Window::openWindows().empty());
    // The trace ends with the quit's question and then Close, so the question is the last entry
    // but one.
    EXPECT_EQ(trace[trace.size() - 2], "CancelClose(quit)");
    // The test still holds the window here, yet its controls are already gone: closing ends them,
    // not the destruction of the window.
    EXPECT_TRUE(w->controls().front()->isGone());
}

// The quit asks every window before it closes any: one that keeps itself
// open keeps them all open, wherever it stands among them.
TEST_F(WindowTest, QuitAsksEveryWindowFirstAndOneThatStaysOpenCancelsIt)
{
    // One quit with three windows. A refusal by the first stops the asking, so the others appear
    // in no entry; a refusal by the last comes after all were asked, but still before any has
    // closed.
    struct Case {
        const char* what;
        int vetoing;  // -1: none
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the first says no", 0, {"a:CancelClose(quit)"}},
        {"the last says no", 2, {"a:CancelClose(quit)", "b:CancelClose(quit)", "c:CancelClose(quit)"}},
        {"all agree", -1,
         {"a:CancelClose(quit)", "b:CancelClose(quit)", "c:CancelClose(quit)", "a:Close", "b:Close", "c:Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> trace;
        std::vector<std::shared_ptr<TracingWindow>> windows;
        for (const char* tag : {"a:", "b:", "c:"}) {
            windows.push_back(Window::create<TracingWindow>());
            // Tag and trace are set after creation, so the trace leaves out the opening calls and
            // begins with the quit.
            windows.back()->tag = tag;
            windows.back()->trace = &trace;
        }
        if (c.vetoing >= 0)
            windows[static_cast<std::size_t>(c.vetoing)]->veto = true;
        Application::Quit();
        EXPECT_EQ(trace, c.expected);
        for (const auto& w : windows)
            EXPECT_EQ(w->isOpen(), c.vetoing >= 0);
        EXPECT_EQ(Application::isQuitting(), c.vetoing < 0);
        // The trace belongs to this round of the loop, so the windows let go of it, and the veto
        // is lifted so that Close can succeed before the next case.
        for (const auto& w : windows) {
            w->trace = nullptr;
            w->veto = false;
            w->Close();
        }
        Application::unregisterApplication();
    }
}

TEST_F(WindowTest, ASizeSetFromCodeRaisesResizedOnce)
{
    std::vector<std::string> trace;
    auto w = Window::create<TracingWindow>(&trace);
    // Lets events left over from opening arrive before the trace is cleared; otherwise one of them
    // could be counted as the Resized of the new height.
    testsupport::pumpFor(std::chrono::milliseconds(20));
    trace.clear();
    w->setHeight(96);
    testsupport::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(trace, std::vector<std::string>{"Resized"});
    EXPECT_EQ(w->Height(), 96);
}

// Layout and CreateControls have run by the time create returns, but the window is not open or
// listed until Show, which raises Open.
TEST_F(WindowTest, DesignedInvisibleWindowOpensOnlyWhenShown)
{
    std::vector<std::string> trace;
    auto w = Window::create<TracingWindow>(&trace, false);
    EXPECT_FALSE(w->isOpen());
    EXPECT_TRUE(Window::openWindows().empty());
    w->Show();
    EXPECT_TRUE(w->isOpen());
    EXPECT_EQ(trace.back(), "Open");
}

TEST_F(WindowTest, TimerModesAndResetUnderTheTimeScale)
{
    Seams::instance().timeScale = 0.01; // 100 ms periods pass in 1 ms
    auto w = Window::create<TracingWindow>();
    int fired = 0;
    w->tick->Action.connect([&] { ++fired; });

    // About thirty scaled periods go by, so a timer that was running would have been noticed.
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(fired, 0) << "mode off never fires";

    w->tick->Reset();
    EXPECT_FALSE(w->tick->isRunning()) << "Reset does not start a timer that is off";

    w->tick->setMode(Timer::ModeSingle);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired == 1; }));
    // Time for many more periods, to show that a single timer does not repeat. It has switched its
    // own mode to off.
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(fired, 1) << "single fires once";
    EXPECT_EQ(w->tick->Mode(), Timer::ModeOff);

    w->tick->setMode(Timer::ModeMultiple);
    // The count already stands at 1, so this waits for at least three more.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired >= 4; }));
    w->tick->setEnabled(false);
    const int stopped = fired;
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(fired, stopped);

    // A long period that keeps being reset never fires.
    w->tick->setPeriod(5000); // 50 ms scaled
    w->tick->setEnabled(true);
    // The loop lasts about 100 ms, twice the scaled period, but each Reset begins the 50 ms again
    // after only 10.
    for (int i = 0; i < 10; ++i) {
        testsupport::pumpFor(std::chrono::milliseconds(10));
        w->tick->Reset();
    }
    EXPECT_EQ(fired, stopped);
    w->Close();
    EXPECT_FALSE(w->tick->isRunning()) << "a closed window's timers stop";
}

// DoEvents runs what is pending and what that brings, and returns once
// nothing is: it never waits out its limit for events still to come. Its
// limit ends a stream of events that never dries up. RunEventsFor, the
// paced wait, waits its whole time and runs what comes meanwhile.
TEST_F(WindowTest, DoEventsReturnsOnceNothingIsPendingAndRunEventsForWaitsItsTime)
{
    bool posted = false;
    bool postedByIt = false;
    Application::CallLater([&] {
        posted = true;
        Application::CallLater([&] { postedByIt = true; });
    });
    // Due after 500 ms: well inside the 5000 ms limit of DoEvents, which must not wait for it, and
    // inside the 1000 ms that RunEventsFor does wait.
    bool due = false;
    const auto timer = std::make_shared<Timer>();
    timer->setPeriod(500);
    timer->Action.connect([&] { due = true; });
    timer->setMode(Timer::ModeSingle);

    Application::DoEvents(5000);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(postedByIt) << "what arrives while it runs runs too";
    EXPECT_FALSE(due) << "DoEvents waited for a timer due well within its limit";

    Application::RunEventsFor(1000);
    EXPECT_TRUE(due) << "RunEventsFor returned before its time";

    // An endless stream: the limit, at the time scale, ends the call.
    Seams::instance().timeScale = 0.01;
    int turns = 0;
    bool stop = false;
    // Each call queues itself again, so the loop never runs dry. At this scale the limit of 1000
    // ms passes in 10 ms.
    std::function<void()> again = [&] {
        ++turns;
        if (!stop)
            Application::CallLater(again);
    };
    Application::CallLater(again);
    Application::DoEvents(1000);
    EXPECT_GT(turns, 1);
    // One call is still queued and refers to these local variables. It has to run, without
    // queueing another, before the test returns.
    stop = true;
    testsupport::pumpFor(std::chrono::milliseconds(5));
}

TEST_F(WindowTest, MenuItemsAreSharedAndFollowAutoEnable)
{
    auto bar = std::make_shared<MenuBar>();
    auto file = std::make_shared<MenuItem>();
    file->setName("FileMenu");
    file->setText("&File");
    auto item = std::make_shared<MenuItem>();
    item->setName("FileClearQueue");
    item->setText("Clear Queue");
    bar->Append(file);
    // The item hangs two levels down, yet findItem on the bar finds it by name and returns the
    // same shared object, not a copy.
    bar->Child("FileMenu")->Append(item);
    int calls = 0;
    item->AddHandler([&] { ++calls; return false; });

    EXPECT_EQ(bar->findItem("FileClearQueue"), item);
    item->trigger();
    EXPECT_EQ(calls, 1);
    item->setAutoEnable(false);
    item->trigger();
    EXPECT_EQ(calls, 1) << "an item with AutoEnable off cannot be chosen";
    // Giving the item a shortcut does not make it available again while AutoEnable is off.
    item->setKeyboardShortcut("Cmd+K");
    EXPECT_FALSE(item->isAvailable());
}

#include "framework/Runtime.h"

TEST(Runtime, PluginFunctionsAreFoundBySignatureOnlyInLoadedComponents)
{
    const std::string signature = "EncodeURLComponent(Text As String) As String";
    // This lookup has to come before loadPlugin, since it shows that the function is unknown until
    // then. The number is the count of slots, which are filled and read by index from 0.
    PluginFunctionTable before(1);
    EXPECT_FALSE(before.fill(0, signature)) << "nothing is found before its component is loaded";
    EXPECT_FALSE(before.get<std::string(const std::string&)>(0));

    EXPECT_FALSE(Runtime::loadPlugin("NoSuchComponent"));
    ASSERT_TRUE(Runtime::loadPlugin("InternetEncodings"));
    PluginFunctionTable table(2);
    ASSERT_TRUE(table.fill(0, signature));
    // Name and parameter agree and only the result type differs, so the lookup must go by the
    // whole signature.
    EXPECT_FALSE(table.fill(1, "EncodeURLComponent(Text As String) As Integer"));
    auto encode = table.get<std::string(const std::string&)>(0);
    ASSERT_TRUE(encode);
    EXPECT_EQ(encode("a b&c"), "a%20b%26c");
    EXPECT_FALSE(table.get<std::string(const std::string&)>(1)) << "a failed lookup leaves an empty slot";
}

TEST_F(WindowTest, PositionSetFromCodeReadsBack)
{
    auto w = Window::create<TracingWindow>();
    // Pumping before the move lets the opening settle; pumping after it lets any answering events
    // arrive, so the values read are those that last. The size must not change with the position.
    testsupport::pumpFor(std::chrono::milliseconds(20));
    w->setLeft(427);
    w->setTop(210);
    testsupport::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(w->Left(), 427);
    EXPECT_EQ(w->Top(), 210);
    EXPECT_EQ(w->Width(), 320);
    EXPECT_EQ(w->Height(), 200);
}
