#include "framework/ProgressBar.h"

#include "framework/private/ControlCallbacks.h"

#include <QProgressBar>

#include <algorithm>

namespace framework {

ProgressBar::ProgressBar() = default;
ProgressBar::~ProgressBar() = default;

QWidget* ProgressBar::createWidget(QWidget* parent)
{
    auto* w = new QProgressBar(parent);
    w->setTextVisible(false);
    showProgress(w);
    return w;
}

QProgressBar* ProgressBar::bar() const
{
    return qobject_cast<QProgressBar*>(widget());
}

void ProgressBar::showProgress(QProgressBar* w) const
{
    if (!w)
        return;
    if (isIndeterminate()) {
        // Qt's busy indicator is a range of 0 to 0.
        w->setRange(0, 0);
        return;
    }
    // Qt repaints a bar at once, within setValue, whenever the change shows;
    // many changes a second would then each cost a whole paint. With updates
    // off for the moment, the change is drawn with the next paint instead.
    const bool updates = w->updatesEnabled();
    w->setUpdatesEnabled(false);
    w->setRange(0, maximum_);
    // Qt ignores a value outside the range; the original shows it at the nearest end.
    w->setValue(std::clamp(value_, 0, maximum_));
    w->setUpdatesEnabled(updates);
    if (updates)
        w->update();
}

void ProgressBar::setValue(int value)
{
    value_ = value;
    showProgress(bar());
}

void ProgressBar::setMaximum(int maximum)
{
    maximum_ = std::max(0, maximum);
    showProgress(bar());
}

bool ProgressBar::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Value") setValue(propertyInt(value));
    else if (name == "Maximum") setMaximum(propertyInt(value));
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
