/*
 * Places a container into a host at run time and brings its contents to life. EmbedWithin runs the
 * whole sequence: design settings, widget, bounds, child controls, then the Open events. Repaints
 * reach Event_Paint through a function installed on the widget, and closing takes the children
 * first.
 */
#include "framework/ContainerControl.h"

#include "framework/Graphics.h"
#include "framework/Window.h"
#include "framework/private/ControlCallbacks.h"
#include "framework/private/PaintWidget.h"

#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace framework {

ContainerControl::ContainerControl() = default;
ContainerControl::~ContainerControl() = default;

QWidget* ContainerControl::createWidget(QWidget* parent)
{
    auto* w = new detail::PaintWidget(parent);
    w->setAutoFillBackground(hasBackColor_ && !transparent_);
    std::weak_ptr<Control> weak = weak_from_this();
    w->setPaintFunction([weak, this, w](QPainter& painter, const QRegion& region) {
        const auto alive = weak.lock();
        if (!alive || isGone())
            return;
        Graphics g(&painter, w->width(), w->height());
        g.setTextSettings(TextFont(), TextSize(), Bold(), Italic(), Underline());
        std::vector<Rect> areas;
        for (const QRect& r : region)
            areas.push_back(Rect{r.x(), r.y(), r.width(), r.height()});
        Event_Paint(g, areas);
    });
    return w;
}

void ContainerControl::EmbedWithin(const std::shared_ptr<Window>& window, int left, int top, int width, int height)
{
    if (window)
        EmbedWithin(static_cast<ControlHost&>(*window), left, top, width, height);
}

// Works once per container, since embedded_ is not reset; a second call or a host that is gone
// changes nothing. The container must already be owned by a shared_ptr, or shared_from_this
// throws.
void ContainerControl::EmbedWithin(ControlHost& host, int left, int top, int width, int height)
{
    if (embedded_ || host.hostIsGone())
        return;
    embedded_ = true;
    setHost(&host);
    host.adoptEmbedded(shared_from_this());
    // Layout runs before the widget is made so that createWidget sees its settings, and before
    // setBounds so that the caller's place and size win. A negative width or height keeps the
    // designed one.
    Layout();
    attachToHost(host);
    setBounds(left, top, width < 0 ? Width() : width, height < 0 ? Height() : height);
    if (QWidget* w = widget()) {
        if (hasBackColor_) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::Window, QColor(backColor_.red(), backColor_.green(), backColor_.blue()));
            w->setPalette(palette);
            // A back colour is filled in here even when transparent_ is set, overriding the choice
            // made in createWidget.
            w->setAutoFillBackground(true);
        }
        // Qt leaves a child hidden when it is added to a parent already on screen, so it must be
        // shown explicitly.
        w->show();
    }
    // The children need the container's widget as their parent, so they come after it. Their Open
    // events precede the container's own.
    CreateControls();
    openControls();
    raiseOpen();
}

void ContainerControl::closeControl()
{
    closeControls();
    RectControl::closeControl();
}

bool ContainerControl::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Transparent") transparent_ = propertyBool(value);
    else if (name == "HasBackColor") hasBackColor_ = propertyBool(value);
    else if (name == "BackColor") backColor_ = propertyColor(value);
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
