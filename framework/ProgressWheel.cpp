/*
 * Paints a busy wheel in a custom Qt widget and wraps that widget as a control. A timer running
 * between the widget's show and hide events advances a step counter and asks for a repaint;
 * painting turns the counter into the fading of the spokes. The control stores nothing about the
 * motion and asks its widget instead.
 */
#include "framework/ProgressWheel.h"

#include "framework/private/ControlCallbacks.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace framework {

namespace {

constexpr int spokes = 12;
constexpr int stepMilliseconds = 80;

// Twelve spokes, the leading one darkest, moved on one spoke per step while shown.
class WheelWidget final : public QWidget {
public:
    explicit WheelWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        timer_.setInterval(stepMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % spokes;
            update();
        });
    }

    bool spinning() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    // step_ is kept, so a wheel shown again goes on from where it stopped.
    void hideEvent(QHideEvent*) override { timer_.stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        painter.translate(width() / 2.0, height() / 2.0);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setWidthF(std::max(1.0, side / 10.0));
        pen.setCapStyle(Qt::RoundCap);
        for (int i = 0; i < spokes; ++i) {
            // Adding spokes keeps the left operand positive, as step_ - i can be as low as -11.
            // With step_ 2, spoke 2 has age 0 and alpha 1.0, while spoke 3 has age 11 and alpha
            // about 0.22.
            const int age = (step_ - i + spokes) % spokes;
            QColor color = pen.color();
            color.setAlphaF(static_cast<float>(1.0 - static_cast<double>(age) / spokes * 0.85));
            QPen spokePen = pen;
            spokePen.setColor(color);
            painter.setPen(spokePen);
            painter.save();
            painter.rotate(360.0 / spokes * i);
            painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
            painter.restore();
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace

ProgressWheel::ProgressWheel() = default;
ProgressWheel::~ProgressWheel() = default;

QWidget* ProgressWheel::createWidget(QWidget* parent)
{
    return new WheelWidget(parent);
}

bool ProgressWheel::isSpinning() const
{
    // The cast gives null when there is no widget, which counts as not spinning.
    auto* w = dynamic_cast<WheelWidget*>(widget());
    return w && w->spinning();
}

bool ProgressWheel::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (detail::isDesignOnlySetting(name))
        return true;
    return RectControl::applyProperty(name, value);
}

} // namespace framework
