#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace drive {

// How long the user-interface thread's event loop goes at a stretch without
// turning: from the moment it is woken (the first event after a wait, or a
// pass of events asked for without waiting) to its next turn (it is about to
// wait again, or looks for events once more). The longest such stretch is the
// longest time the interface could not respond.
//
// It takes its marks from the loop's own turns and events and never wakes the
// loop to measure: the benchmark counts this process's processor time as the
// program's, and a heartbeat every 10 ms cost a seventh of a second of it in a
// quarter-minute upload. A slow keep-awake timer (`kKeepAwakeMs`) only makes sure
// that a wait for a condition looks at its deadline now and then.
class LoopMonitor final {
public:
    LoopMonitor();
    ~LoopMonitor();
    LoopMonitor(const LoopMonitor&) = delete;
    LoopMonitor& operator=(const LoopMonitor&) = delete;

    // Starts counting stretches afresh.
    void startMeasuring();
    void stopMeasuring();
    double longestGapMs() const { return longestGapMs_; }
    // Milliseconds since startMeasuring at which the longest stretch ended.
    double longestGapAtMs() const { return longestGapAtMs_; }
    // What the interface thread did in the longest stretch: CPU time, and how
    // often the system took the processor from it (many: the machine was busy).
    double longestGapCpuMs() const { return longestGapCpuMs_; }
    long longestGapPreemptions() const { return longestGapPreemptions_; }

    static constexpr int kKeepAwakeMs = 250;

private:
    class EventMarks;

    void turned(bool aboutToWait);
    void woken();
    void noteStretch(qint64 now);

    QElapsedTimer clock_;
    QTimer keepAwake_;
    std::unique_ptr<EventMarks> eventMarks_;
    QMetaObject::Connection onBlock_;
    QMetaObject::Connection onAwake_;
    bool measuring_ = false;
    // Whether the loop is waiting for events (since its last turn before a wait).
    bool waiting_ = false;
    qint64 busySinceNs_ = 0;
    double busySinceCpuMs_ = 0;
    long busySincePreemptions_ = 0;
    qint64 measuringSinceNs_ = 0;
    double longestGapMs_ = 0;
    double longestGapAtMs_ = 0;
    double longestGapCpuMs_ = 0;
    long longestGapPreemptions_ = 0;
};

} // namespace drive
