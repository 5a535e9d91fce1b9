#pragma once

#include <QObject>

namespace framework {
class RectControl;
}

namespace framework::detail {

// Turns a widget's mouse, key and focus events into the control's events.
class RectControlEventFilter final : public QObject {
    Q_OBJECT
public:
    RectControlEventFilter(RectControl* control, QObject* parent);
    void detach() { control_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RectControl* control_;
};

} // namespace framework::detail
