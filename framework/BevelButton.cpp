/*
 * A caption button shown through a QPushButton. The members hold the settings and the widget only
 * mirrors them, so they can be set before the widget exists: each setter stores its value and
 * calls applyLook(), and createWidget() applies them all at once. A click goes through clicked(),
 * which updates value_ by button type and then raises Action.
 */
#include "framework/BevelButton.h"

#include "framework/private/ControlCallbacks.h"

#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

namespace framework {

namespace {

QColor toQColor(Color c)
{
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

BevelButton::BevelButton() = default;
BevelButton::~BevelButton() = default;

QWidget* BevelButton::createWidget(QWidget* parent)
{
    auto* w = new QPushButton(parent);
    w->setFocusPolicy(Qt::NoFocus);
    w->setAutoDefault(false);
    w->setDefault(false);
    applyLook(w);
    QObject::connect(w, &QPushButton::clicked, w, detail::guarded(this, [this](bool) { clicked(); }));
    return w;
}

QPushButton* BevelButton::button() const
{
    return qobject_cast<QPushButton*>(widget());
}

void BevelButton::applyLook(QPushButton* w) const
{
    // Setters pass null here while there is no widget.
    if (!w)
        return;
    w->setText(detail::literalCaption(caption_));
    const QSignalBlocker block(w);
    // Checkable must come first, since Qt ignores setChecked(true) on a button that is not
    // checkable.
    w->setCheckable(buttonType_ != PushButton);
    w->setChecked(buttonType_ != PushButton && value_);
    // Starting from an empty palette drops a back colour set earlier once hasBackColor_ is false.
    QPalette palette;
    detail::setUsableTextColor(palette, QPalette::ButtonText, textColor_);
    if (hasBackColor_)
        palette.setColor(QPalette::Button, toQColor(backColor_));
    w->setPalette(palette);
}

void BevelButton::clicked()
{
    if (buttonType_ == Toggles)
        value_ = !value_;
    else if (buttonType_ == Sticky)
        value_ = true;
    // Qt has already flipped the checked state by itself. On a Sticky button that is down, a
    // second click would show it released; this presses it again to match value_.
    if (QPushButton* w = button(); w && buttonType_ != PushButton) {
        const QSignalBlocker block(w);
        w->setChecked(value_);
    }
    // Raised last, so that a handler reads the new Value().
    Event_Action();
}

void BevelButton::Push()
{
    // Only a button the user could click: hidden or disabled ones ignore it.
    if (QPushButton* w = button(); w && w->isEnabled() && Visible())
        w->click();
}

void BevelButton::setCaption(const std::string& caption) { caption_ = caption; applyLook(button()); }
void BevelButton::setButtonType(int type) { buttonType_ = type; applyLook(button()); }
void BevelButton::setValue(bool value) { value_ = value; applyLook(button()); }
void BevelButton::setTextColor(Color color) { textColor_ = color; applyLook(button()); }

bool BevelButton::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Caption") setCaption(propertyString(value));
    else if (name == "ButtonType") setButtonType(propertyInt(value));
    else if (name == "Value") setValue(propertyBool(value));
    else if (name == "TextColor") setTextColor(propertyColor(value));
    else if (name == "HasBackColor") { hasBackColor_ = propertyBool(value); applyLook(button()); }
    else if (name == "BackColor") { backColor_ = propertyColor(value); applyLook(button()); }
    else if (name == "Bevel" || name == "CaptionAlign" || name == "CaptionPlacement" || name == "CaptionDelta"
             || name == "Icon" || name == "IconAlign" || name == "IconDX" || name == "IconDY" || name == "HasMenu"
             || name == "MenuValue" || detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    // Settings accepted without effect, such as Bevel or Icon, also arrive here and do not reach
    // the base class.
    return true;
}

} // namespace framework
