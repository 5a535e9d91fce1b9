/*
 * Turns two end points in the host's coordinates into a bounding box for the control and a stroke
 * inside it. Each setter stores its value and calls place(), which computes the box, moves the
 * control and hands the points, now relative to the box, to a LineWidget. The widget keeps its own
 * copy and paints from it.
 */
#include "framework/Line.h"

#include "framework/private/ControlCallbacks.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace framework {

namespace {

// Draws from one end point to the other, both given relative to the widget.
class LineWidget final : public QWidget {
public:
    explicit LineWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setLine(QPoint from, QPoint to, int width, QColor color)
    {
        from_ = from;
        to_ = to;
        width_ = width;
        color_ = color;
        // Only schedules a repaint; paintEvent() later reads the values stored here.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(color_);
        pen.setWidth(width_);
        // Square caps carry the stroke half its width past each end, so the corners of the box are
        // covered too.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        // Thicker lines widen down and to the right of their end points, as the original draws them.
        const QPoint offset(width_ / 2, width_ / 2);
        // The offset keeps the stroke inside the widget, where painting is clipped. At width 3 it
        // is 1, so a line along the top edge covers rows 0 to 2; at width 1 it is 0.
        painter.drawLine(from_ + offset, to_ + offset);
    }

private:
    QPoint from_, to_;
    int width_ = 1;
    QColor color_;
};

} // namespace

Line::Line() = default;
Line::~Line() = default;

QWidget* Line::createWidget(QWidget* parent)
{
    return new LineWidget(parent);
}

void Line::attachToHost(ControlHost& host)
{
    RectControl::attachToHost(host);
    // A new LineWidget has no end points yet, so the stored ones are handed over once the base
    // class has attached the control.
    place();
}

void Line::place()
{
    // The ends may come in any order. From (10, 40) to (30, 20) at width 2, the box starts at (10,
    // 20) and measures 22 by 22, and the widget draws from (0, 20) to (20, 0).
    const int left = std::min(x1_, x2_);
    const int top = std::min(y1_, y2_);
    // Adding the width keeps a horizontal or vertical line's box from collapsing to zero
    // thickness.
    setBounds(left, top, std::abs(x2_ - x1_) + borderWidth_, std::abs(y2_ - y1_) + borderWidth_);
    // Without a LineWidget only the bounds are updated; the members keep the rest for a later
    // place().
    if (auto* w = dynamic_cast<LineWidget*>(widget()))
        w->setLine(QPoint(x1_ - left, y1_ - top), QPoint(x2_ - left, y2_ - top), borderWidth_,
                   QColor(color_.red(), color_.green(), color_.blue()));
}

void Line::setX1(int value) { x1_ = value; place(); }
void Line::setY1(int value) { y1_ = value; place(); }
void Line::setX2(int value) { x2_ = value; place(); }
void Line::setY2(int value) { y2_ = value; place(); }

void Line::setPoints(int x1, int y1, int x2, int y2)
{
    // All four values are set before placing, so the control never takes a box made of old and new
    // points.
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

void Line::setBorderWidth(int pixels)
{
    // At least 1, so the box is never empty, even when both end points coincide.
    borderWidth_ = std::max(1, pixels);
    place();
}

void Line::setLineColor(Color color)
{
    color_ = color;
    place();
}

bool Line::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "X1") setX1(propertyInt(value));
    else if (name == "Y1") setY1(propertyInt(value));
    else if (name == "X2") setX2(propertyInt(value));
    else if (name == "Y2") setY2(propertyInt(value));
    else if (name == "BorderWidth") setBorderWidth(propertyInt(value));
    else if (name == "LineColor" || name == "BorderColor") setLineColor(propertyColor(value));
    else if (name == "Left" || name == "Top" || name == "Width" || name == "Height" || detail::isDesignOnlySetting(name)) {
        // The end points place the line; the rest has no counterpart here.
    } else
        return RectControl::applyProperty(name, value);
    // The ignored position and size settings also count as handled and never reach RectControl.
    return true;
}

} // namespace framework
