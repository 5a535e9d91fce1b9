#pragma once

#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QProgressBar;

namespace framework {

// A progress bar showing Value of Maximum. A Maximum of 0 shows a bar of
// unknown progress; a Value beyond the range is kept as set and shown
// clamped to it.
class ProgressBar final : public RectControl {
public:
    ProgressBar();
    ~ProgressBar() override;

    int Value() const { return value_; }
    void setValue(int value);
    int Maximum() const { return maximum_; }
    void setMaximum(int maximum);
    bool isIndeterminate() const { return maximum_ <= 0; }

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QProgressBar* bar() const;
    void showProgress(QProgressBar* w) const;

    int value_ = 0;
    int maximum_ = 100;
};

} // namespace framework
