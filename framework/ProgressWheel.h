#pragma once

#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

namespace framework {

// The small spinning wheel of a waiting window: it turns while it is visible.
class ProgressWheel final : public RectControl {
public:
    ProgressWheel();
    ~ProgressWheel() override;

    // Whether the wheel turns now (it is visible on an open window).
    bool isSpinning() const;

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

protected:
    QWidget* createWidget(QWidget* parent) override;
};

} // namespace framework
