#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QScrollBar;

namespace framework {

// A scroll bar, vertical when it is taller than wide. Value always lies
// between Minimum and Maximum (a value set outside is brought to the nearest
// end); ValueChanged follows every change of Value, by the user or by code.
// A wheel movement over the bar goes to MouseWheel; when nobody handles that
// event the bar moves by LineStep per notch, else it is the handler's to move it.
class ScrollBar final : public RectControl {
public:
    ScrollBar();
    ~ScrollBar() override;

    int Value() const { return value_; }
    void setValue(int value);
    int Minimum() const { return minimum_; }
    void setMinimum(int value);
    int Maximum() const { return maximum_; }
    void setMaximum(int value);
    int LineStep() const { return lineStep_; }
    void setLineStep(int value);
    int PageStep() const { return pageStep_; }
    void setPageStep(int value);
    // Off: dragging the thumb changes Value only when it is released.
    bool LiveScroll() const { return liveScroll_; }
    void setLiveScroll(bool value);

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    Event<void()> ValueChanged;

protected:
    QWidget* createWidget(QWidget* parent) override;
    bool Event_MouseWheel(int x, int y, int dx, int dy) override;
    virtual void Event_ValueChanged() { ValueChanged(); }

private:
    QScrollBar* bar() const;
    void showRange(QScrollBar* w) const;
    void moveTo(int value);
    int upperBound() const { return maximum_ < minimum_ ? minimum_ : maximum_; }

    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    int lineStep_ = 1;
    int pageStep_ = 20;
    bool liveScroll_ = true;
};

} // namespace framework
