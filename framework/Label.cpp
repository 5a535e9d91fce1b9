/*
 * Keeps a label's text and look in its own members and copies them to a QLabel when there is one.
 * The setters store first and then push to the widget, and createWidget() replays the stored
 * state, so values set before the widget exists are not lost. Named design settings go through the
 * same setters, and names not handled here pass to RectControl.
 */
#include "framework/Label.h"

#include "framework/private/ControlCallbacks.h"

#include <QLabel>
#include <QPalette>

namespace framework {

namespace {

Qt::Alignment horizontalAlignment(int align)
{
    // AlignDefault, AlignLeft and any number outside the enum end up at the left.
    switch (align) {
    case Label::AlignCenter:
        return Qt::AlignHCenter;
    case Label::AlignRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QColor toQColor(Color c)
{
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

Label::Label() = default;
Label::~Label() = default;

QWidget* Label::createWidget(QWidget* parent)
{
    auto* w = new QLabel(parent);
    // QLabel would otherwise guess the format from the content, so this is fixed before the first
    // text goes in.
    w->setTextFormat(Qt::PlainText);
    w->setOpenExternalLinks(false);
    applyText(w);
    applyLook(w);
    return w;
}

QLabel* Label::label() const
{
    // Null when widget() gives no QLabel; applyText() and applyLook() accept that and do nothing.
    return qobject_cast<QLabel*>(widget());
}

void Label::applyText(QLabel* w) const
{
    if (w)
        w->setText(detail::displayText(text_));
}

void Label::applyLook(QLabel* w) const
{
    if (!w)
        return;
    // The original draws label text from the top of its box.
    w->setAlignment(horizontalAlignment(textAlign_) | Qt::AlignTop);
    w->setWordWrap(multiline_);
    w->setTextInteractionFlags(selectable_ ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // Roles left unset follow the parent, so an opaque label fills with the window's background.
    QPalette palette;
    detail::setUsableTextColor(palette, QPalette::WindowText, textColor_);
    if (hasBackColor_)
        palette.setColor(QPalette::Window, toQColor(backColor_));
    // The palette is built anew on each call, so turning HasBackColor off drops the earlier back
    // colour instead of leaving it behind.
    w->setPalette(palette);
    // The Window colour is painted only when the widget fills its own background, so a back colour
    // shows only while Transparent is off.
    w->setAutoFillBackground(!transparent_);
}

void Label::setText(const std::string& text)
{
    text_ = text;
    applyText(label());
}

// Each of these setters reapplies the whole look from the members, so the order in which they are
// called does not matter.
void Label::setMultiline(bool value) { multiline_ = value; applyLook(label()); }
void Label::setTextAlign(int align) { textAlign_ = align; applyLook(label()); }
void Label::setTransparent(bool value) { transparent_ = value; applyLook(label()); }
void Label::setTextColor(Color color) { textColor_ = color; applyLook(label()); }
void Label::setSelectable(bool value) { selectable_ = value; applyLook(label()); }
void Label::setHasBackColor(bool value) { hasBackColor_ = value; applyLook(label()); }
void Label::setBackColor(Color color) { backColor_ = color; applyLook(label()); }

bool Label::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Text") setText(propertyString(value));
    else if (name == "Multiline") setMultiline(propertyBool(value));
    else if (name == "TextAlign") setTextAlign(propertyInt(value));
    else if (name == "Transparent") setTransparent(propertyBool(value));
    else if (name == "TextColor") setTextColor(propertyColor(value));
    else if (name == "Selectable") setSelectable(propertyBool(value));
    else if (name == "HasBackColor") setHasBackColor(propertyBool(value));
    else if (name == "BackColor") setBackColor(propertyColor(value));
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    // Design-only names arrive here too: they change nothing but count as handled.
    return true;
}

} // namespace framework
