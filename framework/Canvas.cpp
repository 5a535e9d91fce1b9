/*
 * Lets the program draw a control's surface itself. Each repaint of the widget wraps the painter
 * in a Graphics, goes through paintInto for the text settings and backdrop, and ends in
 * Event_Paint. Setters store their value and request a repaint instead of drawing at once.
 */
#include "framework/Canvas.h"

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/private/ControlCallbacks.h"
#include "framework/private/PaintWidget.h"

#include <QPainter>
#include <QPalette>
#include <QRegion>

namespace framework {

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

QWidget* Canvas::createWidget(QWidget* parent)
{
    auto* w = new detail::PaintWidget(parent);
    w->setAutoFillBackground(!transparent_);
    // The paint function holds only a weak reference, so the widget does not keep the canvas
    // alive. Locking it keeps the canvas in existence until the handler returns.
    std::weak_ptr<Control> weak = weak_from_this();
    w->setPaintFunction([weak, this, w](QPainter& painter, const QRegion& region) {
        const auto alive = weak.lock();
        if (!alive || isGone())
            return;
        Graphics g(&painter, w->width(), w->height());
        const QColor background = w->palette().color(QPalette::Window);
        // QColor::rgb() carries alpha in the top byte; the mask drops it, so 0xFFF0F0F0 becomes
        // 0xF0F0F0.
        g.setEraseColor(Color::fromRgb(background.rgb() & 0xFFFFFF));
        std::vector<Rect> areas;
        for (const QRect& r : region)
            areas.push_back(Rect{r.x(), r.y(), r.width(), r.height()});
        paintInto(g, areas);
    });
    return w;
}

void Canvas::paintInto(Graphics& g, const std::vector<Rect>& areas)
{
    // Set before Event_Paint so that handlers start with the control's own font. The backdrop
    // comes next, underneath whatever the handler draws.
    g.setTextSettings(TextFont(), TextSize(), Bold(), Italic(), Underline());
    if (backdrop_)
        g.DrawPicture(backdrop_, 0, 0);
    Event_Paint(g, areas);
}

void Canvas::setBackdrop(const std::shared_ptr<Picture>& picture)
{
    backdrop_ = picture;
    Refresh();
}

void Canvas::setTransparent(bool value)
{
    transparent_ = value;
    if (QWidget* w = widget()) {
        w->setAutoFillBackground(!value);
        w->update();
    }
}

void Canvas::Refresh(bool eraseBackground)
{
    // Every repaint starts from what lies under the canvas (or its own
    // background), so there is nothing left over to erase or to keep.
    (void)eraseBackground;
    Refresh();
}

// Scroll(0, -20) takes a control from top 50 to top 30. Drawn pixels are not shifted: the whole
// canvas repaints, and the handler has to draw at its new offset.
void Canvas::Scroll(int dx, int dy)
{
    QWidget* w = widget();
    if (!w || (dx == 0 && dy == 0))
        return;
    const auto move = [dx, dy](RectControl& c) { c.setBounds(c.Left() + dx, c.Top() + dy, c.Width(), c.Height()); };
    for (const auto& control : controls())
        if (auto rect = std::dynamic_pointer_cast<RectControl>(control))
            move(*rect);
    // Controls parented to the canvas are listed by its host, not by the canvas, so they are
    // recognised by their parent widget.
    if (host()) {
        for (const auto& control : host()->controls()) {
            auto rect = std::dynamic_pointer_cast<RectControl>(control);
            if (rect && rect.get() != this && rect->widget() && rect->widget()->parentWidget() == w)
                move(*rect);
        }
    }
    w->update();
}

void Canvas::closeControl()
{
    closeControls();
    RectControl::closeControl();
}

bool Canvas::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Transparent") setTransparent(propertyBool(value));
    else if (name == "EraseBackground") setEraseBackground(propertyBool(value));
    else if (name == "DoubleBuffer") setDoubleBuffer(propertyBool(value));
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
