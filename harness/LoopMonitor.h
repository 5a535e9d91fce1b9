#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace drive {

// A heartbeat on the user-interface thread: a short repeating timer whose
// beats come late exactly when the event loop is held up. The longest gap
// between two beats is the longest time the interface could not respond.
// Every 10 ms by default: fine enough against the 50 ms a hold-up may last,
// and each beat wakes the loop, which the benchmark counts as the program's
// processor time (at 5 ms the beats alone cost a tenth of a second in a
// quarter of a minute).
class LoopMonitor final {
public:
    explicit LoopMonitor(int periodMs = 10);
    LoopMonitor(const LoopMonitor&) = delete;
    LoopMonitor& operator=(const LoopMonitor&) = delete;

    // Starts counting gaps afresh; the beats themselves run from construction.
    void startMeasuring();
    void stopMeasuring();
    double longestGapMs() const { return longestGapMs_; }
    // Milliseconds since startMeasuring at which the longest gap ended.
    double longestGapAtMs() const { return longestGapAtMs_; }
    // What the interface thread did in the longest gap: CPU time, and how often
    // the system took the processor from it (many: the machine was busy).
    double longestGapCpuMs() const { return longestGapCpuMs_; }
    long longestGapPreemptions() const { return longestGapPreemptions_; }

    // Runs on every beat (the road checks the job rows here).
    void setOnBeat(std::function<void()> onBeat) { onBeat_ = std::move(onBeat); }

private:
    void beat();
    void noteGap(qint64 now);

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastBeatNs_ = 0;
    qint64 measuringSinceNs_ = 0;
    bool measuring_ = false;
    double longestGapMs_ = 0;
    double longestGapAtMs_ = 0;
    double lastBeatCpuMs_ = 0;
    long lastBeatPreemptions_ = 0;
    double longestGapCpuMs_ = 0;
    long longestGapPreemptions_ = 0;
    std::function<void()> onBeat_;
};

} // namespace drive
