/*
 * Keeps the field's text and look in members that hold with or without a widget, and carries them
 * to a QLineEdit once createWidget makes one. A look setter stores its value and runs applyLook
 * again, which does nothing while there is no widget. Text also travels back: with a widget,
 * setText only writes to it, and its change signal reaches textEdited, which updates text_ and
 * raises TextChange. Without a widget, setText stores the text and raises nothing.
 */
#include "framework/TextField.h"

#include "framework/private/ControlCallbacks.h"

#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace framework {

namespace {

QColor toQColor(Color c)
{
    return QColor(c.red(), c.green(), c.blue());
}

Qt::Alignment horizontalAlignment(int align)
{
    switch (align) {
    case TextField::AlignCenter:
        return Qt::AlignHCenter;
    case TextField::AlignRight:
        return Qt::AlignRight;
    // AlignDefault, AlignLeft and numbers outside the enum all end up left-aligned.
    default:
        return Qt::AlignLeft;
    }
}

// QLineEdit's own "no limit".
constexpr int unlimited = 32767;

} // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

QWidget* TextField::createWidget(QWidget* parent)
{
    auto* w = new QLineEdit(parent);
    w->setText(QString::fromStdString(text_));
    applyLook(w);
    // Connected only after the stored text and look are in place, so filling a new widget raises
    // no TextChange.
    QObject::connect(w, &QLineEdit::textChanged, w, detail::guarded(this, [this](const QString& text) {
        textEdited(text.toStdString());
    }));
    return w;
}

QLineEdit* TextField::lineEdit() const
{
    // Null while there is no widget; callers test for that and fall back to the stored members.
    return qobject_cast<QLineEdit*>(widget());
}

void TextField::applyLook(QLineEdit* w) const
{
    if (!w)
        return;
    w->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    w->setReadOnly(readOnly_);
    // A limit of 0 becomes 32767, 20 stays 20, and 40000 is cut to 32767.
    w->setMaxLength(limitText_ > 0 ? std::min(limitText_, unlimited) : unlimited);
    w->setPlaceholderText(QString::fromStdString(cueText_));
    w->setAlignment(horizontalAlignment(alignment_) | Qt::AlignVCenter);
    w->setFrame(border_);
    QPalette palette;
    detail::setUsableTextColor(palette, QPalette::Text, textColor_);
    palette.setColor(QPalette::Base, toQColor(backColor_));
    w->setPalette(palette);
}

void TextField::textEdited(const std::string& text)
{
    // An unchanged text raises no event. text_ is set before the event, so a handler that reads
    // Text() sees the new value.
    if (text == text_)
        return;
    text_ = text;
    Event_TextChange();
}

void TextField::setText(const std::string& text)
{
    if (QLineEdit* w = lineEdit()) {
        // The widget's change signal updates text_ and raises TextChange.
        w->setText(QString::fromStdString(text));
        return;
    }
    text_ = text;
}

void TextField::setPassword(bool value) { password_ = value; applyLook(lineEdit()); }
void TextField::setReadOnly(bool value) { readOnly_ = value; applyLook(lineEdit()); }
// A negative count is stored as 0, which means no limit.
void TextField::setLimitText(int count) { limitText_ = std::max(0, count); applyLook(lineEdit()); }
void TextField::setCueText(const std::string& text) { cueText_ = text; applyLook(lineEdit()); }
void TextField::setAlignment(int align) { alignment_ = align; applyLook(lineEdit()); }
void TextField::setBorder(bool value) { border_ = value; applyLook(lineEdit()); }
void TextField::setTextColor(Color color) { textColor_ = color; applyLook(lineEdit()); }
void TextField::setBackColor(Color color) { backColor_ = color; applyLook(lineEdit()); }

int TextField::SelStart() const
{
    // Qt reports a selection start of -1 when nothing is selected, so the cursor position stands
    // in for it. Positions count from 0 here.
    if (QLineEdit* w = lineEdit())
        return w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    return selStart_;
}

int TextField::SelLength() const
{
    if (QLineEdit* w = lineEdit())
        return w->hasSelectedText() ? w->selectionLength() : 0;
    return selLength_;
}

std::string TextField::SelText() const
{
    if (QLineEdit* w = lineEdit())
        return w->selectedText().toStdString();
    return {};
}

void TextField::setSelStart(int position)
{
    // Moving the start drops the selection, so set SelStart before SelLength. The widget gets a
    // position no further than the end of its text, while selStart_ keeps the number asked for.
    selStart_ = std::max(0, position);
    selLength_ = 0;
    if (QLineEdit* w = lineEdit())
        w->setCursorPosition(std::min<int>(selStart_, static_cast<int>(w->text().size())));
}

void TextField::setSelLength(int length)
{
    selLength_ = std::max(0, length);
    if (QLineEdit* w = lineEdit()) {
        const int size = static_cast<int>(w->text().size());
        // The start comes from the widget, so a cursor the user has moved counts. With 5
        // characters, start 3 and length 10, the selection is cut to 2.
        const int start = std::min(SelStart(), size);
        w->setSelection(start, std::min(selLength_, size - start));
    }
}

bool TextField::applyProperty(const std::string& name, const PropertyValue& value)
{
    // Values go through the public setters, so they get the same limits and widget updates as
    // calls from code. Names listed as having no effect still count as handled; any other name is
    // left to RectControl, whose answer is returned.
    if (name == "Text") setText(propertyString(value));
    else if (name == "Password") setPassword(propertyBool(value));
    else if (name == "ReadOnly") setReadOnly(propertyBool(value));
    else if (name == "LimitText") setLimitText(propertyInt(value));
    else if (name == "CueText") setCueText(propertyString(value));
    else if (name == "Alignment" || name == "TextAlign") setAlignment(propertyInt(value));
    else if (name == "Border" || name == "HasBorder") setBorder(propertyBool(value));
    else if (name == "TextColor") setTextColor(propertyColor(value));
    else if (name == "BackColor") setBackColor(propertyColor(value));
    else if (name == "Mask" || name == "Format" || name == "Styled" || name == "MultiLine" || name == "Multiline"
             || detail::isDesignOnlySetting(name)) {
        // The program's fields are single-line and use neither masks nor formats.
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
