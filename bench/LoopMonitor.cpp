/*
 * A repeating Qt timer beats on the event loop, and the time between beats shows how long the loop
 * was held up; while measuring, the longest gap and the moment it ended are kept.
 */
#include "bench/LoopMonitor.h"

namespace bench {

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
    // Counting from here keeps a gap that began before the measurement out of the result.
    lastBeatNs_ = measuringSinceNs_;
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
    if (gap > longestGapMs_) {
        longestGapMs_ = gap;
        longestGapAtMs_ = static_cast<double>(now - measuringSinceNs_) / 1e6;
    }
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

} // namespace bench
