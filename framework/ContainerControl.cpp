#include "framework/ContainerControl.h"

#include "framework/Window.h"

#include <QPalette>
#include <QWidget>

namespace framework {

ContainerControl::ContainerControl() = default;
ContainerControl::~ContainerControl() = default;

QWidget* ContainerControl::createWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(hasBackColor_ && !transparent_);
    return w;
}

void ContainerControl::EmbedWithin(const std::shared_ptr<Window>& window, int left, int top, int width, int height)
{
    if (window)
        EmbedWithin(static_cast<ControlHost&>(*window), left, top, width, height);
}

void ContainerControl::EmbedWithin(ControlHost& host, int left, int top, int width, int height)
{
    if (embedded_ || host.hostIsGone())
        return;
    embedded_ = true;
    setHost(&host);
    host.adoptEmbedded(shared_from_this());
    Layout();
    attachToHost(host);
    setBounds(left, top, width < 0 ? Width() : width, height < 0 ? Height() : height);
    if (QWidget* w = widget()) {
        if (hasBackColor_) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::Window, QColor(backColor_.red(), backColor_.green(), backColor_.blue()));
            w->setPalette(palette);
            w->setAutoFillBackground(true);
        }
        w->show();
    }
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
    else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
