#pragma once

#include "framework/Control.h"

#include <memory>

namespace framework {

namespace detail {
struct TimerImpl;
}

// A timer control. Mode off never fires, single fires once and then turns
// itself off, multiple fires every Period milliseconds. Periods run at the
// test seams' time scale.
class Timer : public Control {
public:
    enum ModeType { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    Timer();
    ~Timer() override;

    int Mode() const { return mode_; }
    void setMode(int mode);
    int Period() const { return period_; }
    void setPeriod(int milliseconds);
    // Off is the same as mode off; a timer that is switched on again keeps its mode.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool value);
    // Restarts the countdown of a running timer; a timer that is off stays off.
    void Reset();

    // Whether a countdown is under way now.
    bool isRunning() const;

    bool applyProperty(const std::string& name, const PropertyValue& value) override;
    void closeControl() override;

    Event<void()> Action;

protected:
    virtual void Event_Action() { Action(); }

private:
    void restart();
    void fired();

    std::unique_ptr<detail::TimerImpl> impl_;
    int mode_ = ModeSingle;
    int period_ = 1000;
    bool enabled_ = true;
};

} // namespace framework
