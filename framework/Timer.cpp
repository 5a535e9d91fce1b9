/*
 * Turns the timeouts of a QTimer into Action events. Changes of mode, period or enabled state go
 * through restart, which stops the countdown and begins a new one only when the control is not
 * gone, is enabled and has a mode other than off. Construction starts nothing, although the
 * default mode is single.
 */
#include "framework/Timer.h"

#include "framework/Seams.h"

#include <QTimer>

namespace framework {

namespace detail {
struct TimerImpl {
    QTimer timer;
};
} // namespace detail

Timer::Timer()
    : impl_(std::make_unique<detail::TimerImpl>())
{
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { fired(); });
}

Timer::~Timer() = default;

void Timer::setMode(int mode)
{
    mode_ = mode;
    restart();
}

void Timer::setPeriod(int milliseconds)
{
    period_ = milliseconds;
    // A new period takes effect from now on a running timer.
    if (isRunning())
        restart();
}

void Timer::setEnabled(bool value)
{
    // Setting the same value again leaves a running countdown alone, unlike setMode, which
    // restarts it.
    if (enabled_ == value)
        return;
    enabled_ = value;
    restart();
}

void Timer::Reset()
{
    if (isRunning())
        restart();
}

bool Timer::isRunning() const
{
    return impl_->timer.isActive();
}

void Timer::restart()
{
    impl_->timer.stop();
    if (isGone() || !enabled_ || mode_ == ModeOff)
        return;
    impl_->timer.setSingleShot(mode_ == ModeSingle);
    // A period of 0 or less counts as 1 millisecond before scaling.
    impl_->timer.start(Seams::scaledMilliseconds(period_ > 0 ? period_ : 1));
}

void Timer::fired()
{
    // Switched off before the handler runs, so a handler that calls setMode(ModeSingle) starts
    // another countdown and its mode is kept.
    if (mode_ == ModeSingle)
        mode_ = ModeOff;
    // The handler may release the last reference to this timer.
    auto self = weak_from_this().lock();
    Event_Action();
}

bool Timer::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Mode") setMode(propertyInt(value));
    else if (name == "Period") setPeriod(propertyInt(value));
    else if (name == "Enabled") setEnabled(propertyBool(value));
    else
        return Control::applyProperty(name, value);
    return true;
}

void Timer::closeControl()
{
    impl_->timer.stop();
    Control::closeControl();
}

} // namespace framework
