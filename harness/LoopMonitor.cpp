/*
 * Times how long the thread's event loop stays busy between turns and keeps the longest stretch
 * together with its CPU time and preemptions. Dispatcher signals and an application-wide event
 * filter feed one small state machine: a wake-up stores the starting marks, and the next turn
 * compares the elapsed time with the record. Time spent waiting is left out. Construction needs an
 * existing application object and event dispatcher.
 */
#include "harness/LoopMonitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>

namespace drive {
namespace {

struct ThreadUsage {
    double cpuMs = 0;
    long preemptions = 0;
};

ThreadUsage threadUsage()
{
    // RUSAGE_THREAD covers the calling thread alone, so both readings of a stretch must come from
    // the same thread.
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3,
            usage.ru_nivcsw};
}

} // namespace

// Sees every event the application delivers, nested loops' too: the first
// one after a wait is the moment the loop was woken.
class LoopMonitor::EventMarks final : public QObject {
public:
    explicit EventMarks(LoopMonitor& monitor) : monitor_(monitor) {}

    bool eventFilter(QObject*, QEvent*) override
    {
        if (monitor_.waiting_)
            monitor_.woken();
        // False lets the event go on to its receiver; true would swallow it.
        return false;
    }

private:
    LoopMonitor& monitor_;
};

LoopMonitor::LoopMonitor() : eventMarks_(std::make_unique<EventMarks>(*this))
{
    clock_.start();
    busySinceNs_ = clock_.nsecsElapsed();
    QCoreApplication::instance()->installEventFilter(eventMarks_.get());
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    onBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { turned(true); });
    onAwake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { turned(false); });
    keepAwake_.setInterval(kKeepAwakeMs);
    keepAwake_.start();
}

LoopMonitor::~LoopMonitor()
{
    // The connected lambdas hold `this`, so they must not outlive the monitor.
    QObject::disconnect(onBlock_);
    QObject::disconnect(onAwake_);
    QCoreApplication::instance()->removeEventFilter(eventMarks_.get());
}

void LoopMonitor::startMeasuring()
{
    // Set before woken(), which takes the CPU and preemption marks only while measuring.
    measuring_ = true;
    longestGapMs_ = 0;
    longestGapAtMs_ = 0;
    longestGapCpuMs_ = 0;
    longestGapPreemptions_ = 0;
    measuringSinceNs_ = clock_.nsecsElapsed();
    // Called from inside an event: the loop is busy from here.
    woken();
}

void LoopMonitor::stopMeasuring()
{
    // A stretch still under way counts up to now.
    if (measuring_ && !waiting_)
        noteStretch(clock_.nsecsElapsed());
    measuring_ = false;
}

void LoopMonitor::turned(bool aboutToWait)
{
    const qint64 now = clock_.nsecsElapsed();
    // After a wait there is nothing to note: the stretch was closed when the wait began.
    if (measuring_ && !waiting_)
        noteStretch(now);
    waiting_ = aboutToWait;
    // A pass of events without a wait starts a stretch of its own.
    if (!aboutToWait)
        woken();
}

void LoopMonitor::woken()
{
    waiting_ = false;
    busySinceNs_ = clock_.nsecsElapsed();
    if (!measuring_)
        return;
    const ThreadUsage usage = threadUsage();
    busySinceCpuMs_ = usage.cpuMs;
    busySincePreemptions_ = usage.preemptions;
}

void LoopMonitor::noteStretch(qint64 now)
{
    const double stretch = static_cast<double>(now - std::max(busySinceNs_, measuringSinceNs_)) / 1e6;
    // A tie keeps the earlier stretch, and usage is read only for a new record.
    if (stretch <= longestGapMs_)
        return;
    const ThreadUsage usage = threadUsage();
    longestGapMs_ = stretch;
    // Measuring since 400 ms, woken at 1000 and turning at 1030 gives a 30 ms stretch ending at
    // 630.
    longestGapAtMs_ = static_cast<double>(now - measuringSinceNs_) / 1e6;
    longestGapCpuMs_ = usage.cpuMs - busySinceCpuMs_;
    longestGapPreemptions_ = usage.preemptions - busySincePreemptions_;
}

} // namespace drive
