// The benchmark's measure of the interface's hold-ups: the longest stretch the
// event loop goes without turning, taken without waking the loop itself.

#include "harness/LoopMonitor.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the application's event loop for `duration`, as a window's loop runs it.
void runLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// How often the loop turned to wait while `work` ran.
int waitsDuring(const std::function<void()>& work)
{
    int waits = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&waits] { ++waits; });
    work();
    QObject::disconnect(counting);
    return waits;
}

// A handler that holds the loop, a handler that holds it while letting
// events through (a nested pass of events now and then), and a loop with
// nothing to do: only the first is a hold-up.
TEST(LoopMonitor, MeasuresAHandlerThatHoldsTheLoopAndNeitherPassesOfEventsNorIdleWaits)
{
    struct Case {
        const char* what;
        std::function<void()> handler;
        double atLeastMs;
        double belowMs;
    };
    const auto busyFor = [](std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    const Case cases[] = {
        {"a handler busy for 120 ms", [&] { busyFor(120ms); }, 120, 1e9},
        {"a handler sleeping for 120 ms", [] { std::this_thread::sleep_for(120ms); }, 120, 1e9},
        {"a handler busy for 240 ms that passes events every 2 ms",
         [&] {
             for (int i = 0; i < 120; ++i) {
                 busyFor(2ms);
                 QCoreApplication::processEvents(QEventLoop::AllEvents);
             }
         },
         0, 60},
        {"no handler: the loop waits", [] {}, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive::LoopMonitor monitor;
        runLoopFor(20ms);
        monitor.startMeasuring();
        runLoopFor(20ms);
        QTimer::singleShot(0, c.handler);
        runLoopFor(300ms);
        monitor.stopMeasuring();
        EXPECT_GE(monitor.longestGapMs(), c.atLeastMs);
        EXPECT_LT(monitor.longestGapMs(), c.belowMs);
    }
}

// The benchmark counts this process's processor time as the program's: the
// measuring must not keep waking the loop.
TEST(LoopMonitor, MeasuringDoesNotKeepWakingTheLoop)
{
    drive::LoopMonitor monitor;
    monitor.startMeasuring();
    const int waits = waitsDuring([] { runLoopFor(500ms); });
    monitor.stopMeasuring();
    // The keep-awake timer and the quit: a few turns in half a second.
    EXPECT_LE(waits, 500 / drive::LoopMonitor::kKeepAwakeMs + 10);
}

} // namespace
