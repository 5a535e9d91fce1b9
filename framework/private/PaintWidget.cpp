#include "framework/private/PaintWidget.h"

#include <QPaintEvent>
#include <QPainter>

namespace framework::detail {

PaintWidget::PaintWidget(QWidget* parent)
    : QWidget(parent)
{
}

void PaintWidget::paintEvent(QPaintEvent* event)
{
    if (!paint_)
        return;
    // Copy first: the handler may replace the callback (or close the window).
    auto paint = paint_;
    QPainter painter(this);
    paint(painter, event->region());
}

} // namespace framework::detail
