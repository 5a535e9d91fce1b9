#include "harness/LoopMonitor.h"

#include <sys/resource.h>

namespace drive {
namespace {

struct ThreadUsage {
    double cpuMs = 0;
    long preemptions = 0;
};

ThreadUsage threadUsage()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3,
            usage.ru_nivcsw};
}

} // namespace

LoopMonitor::LoopMonitor(int periodMs)
{
    clock_.start();
    lastBeatNs_ = clock_.nsecsElapsed();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    timer_.start();
}

void LoopMonitor::startMeasuring()
{
    measuring_ = true;
    longestGapMs_ = 0;
    longestGapAtMs_ = 0;
    measuringSinceNs_ = clock_.nsecsElapsed();
    lastBeatNs_ = measuringSinceNs_;
    const ThreadUsage usage = threadUsage();
    lastBeatCpuMs_ = usage.cpuMs;
    lastBeatPreemptions_ = usage.preemptions;
}

void LoopMonitor::stopMeasuring()
{
    // A hold-up still under way counts up to now.
    if (measuring_)
        noteGap(clock_.nsecsElapsed());
    measuring_ = false;
}

void LoopMonitor::noteGap(qint64 now)
{
    const double gap = static_cast<double>(now - lastBeatNs_) / 1e6;
    const ThreadUsage usage = threadUsage();
    if (gap > longestGapMs_) {
        longestGapMs_ = gap;
        longestGapAtMs_ = static_cast<double>(now - measuringSinceNs_) / 1e6;
        longestGapCpuMs_ = usage.cpuMs - lastBeatCpuMs_;
        longestGapPreemptions_ = usage.preemptions - lastBeatPreemptions_;
    }
    lastBeatCpuMs_ = usage.cpuMs;
    lastBeatPreemptions_ = usage.preemptions;
}

void LoopMonitor::beat()
{
    const qint64 now = clock_.nsecsElapsed();
    if (measuring_)
        noteGap(now);
    lastBeatNs_ = now;
    if (onBeat_ && measuring_)
        onBeat_();
}

} // namespace drive
