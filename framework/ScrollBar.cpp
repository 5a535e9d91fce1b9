/*
 * Keeps the value, range and steps in its own fields and mirrors them to a Qt widget once there is
 * one. Changes from the user, code, a new range or the wheel all meet in moveTo, which clamps,
 * stores, updates the widget and raises the event. Writes to the widget block its signals, so they
 * do not come back as user input.
 */
#include "framework/ScrollBar.h"

#include "framework/private/ControlCallbacks.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace framework {

namespace {

// The original picks the direction from the shape of the control.
class ShapedScrollBar final : public QScrollBar {
public:
    explicit ShapedScrollBar(QWidget* parent)
        : QScrollBar(Qt::Vertical, parent)
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize size = event->size();
        // A square bar counts as vertical.
        setOrientation(size.width() > size.height() ? Qt::Horizontal : Qt::Vertical);
        QScrollBar::resizeEvent(event);
    }
};

} // namespace

ScrollBar::ScrollBar() = default;
ScrollBar::~ScrollBar() = default;

QWidget* ScrollBar::createWidget(QWidget* parent)
{
    auto* w = new ShapedScrollBar(parent);
    showRange(w);
    QObject::connect(w, &QScrollBar::valueChanged, w, detail::guarded(this, [this](int value) { moveTo(value); }));
    return w;
}

QScrollBar* ScrollBar::bar() const
{
    return qobject_cast<QScrollBar*>(widget());
}

void ScrollBar::showRange(QScrollBar* w) const
{
    if (!w)
        return;
    const QSignalBlocker block(w);
    // The range goes in before the value, because Qt clamps a value to the range it has at that
    // moment.
    w->setRange(minimum_, upperBound());
    w->setValue(value_);
    w->setSingleStep(lineStep_);
    w->setPageStep(pageStep_);
    w->setTracking(liveScroll_);
}

void ScrollBar::moveTo(int value)
{
    // upperBound is never below minimum_, as std::clamp requires: minimum 10 with maximum 5 gives
    // 10.
    value = std::clamp(value, minimum_, upperBound());
    if (value == value_)
        return;
    value_ = value;
    if (QScrollBar* w = bar(); w && w->value() != value_) {
        const QSignalBlocker block(w);
        w->setValue(value_);
    }
    if (!isGone())
        Event_ValueChanged();
}

void ScrollBar::setValue(int value)
{
    moveTo(value);
}

void ScrollBar::setMinimum(int value)
{
    minimum_ = value;
    showRange(bar());
    // Raises the event if the new range pushes the value: at 0, a minimum of 10 moves it to 10.
    moveTo(value_);
}

void ScrollBar::setMaximum(int value)
{
    maximum_ = value;
    showRange(bar());
    moveTo(value_);
}

void ScrollBar::setLineStep(int value)
{
    lineStep_ = std::max(1, value);
    showRange(bar());
}

void ScrollBar::setPageStep(int value)
{
    pageStep_ = std::max(1, value);
    showRange(bar());
}

void ScrollBar::setLiveScroll(bool value)
{
    liveScroll_ = value;
    showRange(bar());
}

bool ScrollBar::Event_MouseWheel(int x, int y, int dx, int dy)
{
    // Qt would also scroll the bar itself; the owner's handler decides instead,
    // so that a handler that moves the value does not see it moved twice.
    const bool handled = MouseWheel(x, y, dx, dy);
    // A connected handler that returns false still stops this move. Without one, value 50, line
    // step 5 and dy -2 give 40.
    if (!handled && !MouseWheel.isConnected() && Enabled())
        moveTo(value_ + dy * lineStep_);
    return true;
}

bool ScrollBar::applyProperty(const std::string& name, const PropertyValue& value)
{
    // Each setting applies at once against the current range: under the default maximum of 100, a
    // Value of 150 given before Maximum 200 ends at 100.
    if (name == "Value") setValue(propertyInt(value));
    else if (name == "Minimum") setMinimum(propertyInt(value));
    else if (name == "Maximum") setMaximum(propertyInt(value));
    else if (name == "LineStep") setLineStep(propertyInt(value));
    else if (name == "PageStep") setPageStep(propertyInt(value));
    else if (name == "LiveScroll") setLiveScroll(propertyBool(value));
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
