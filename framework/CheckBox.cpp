/*
 * Keeps the check box's state in state_ and mirrors it to a Qt widget. Code changes go through
 * setState and showState, user clicks through clicked; both store the new state before raising
 * Action, so a handler reads the new value.
 */
#include "framework/CheckBox.h"

#include "framework/private/ControlCallbacks.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace framework {

CheckBox::CheckBox() = default;
CheckBox::~CheckBox() = default;

QWidget* CheckBox::createWidget(QWidget* parent)
{
    auto* w = new QCheckBox(parent);
    w->setText(detail::literalCaption(caption_));
    showState(w);
    QObject::connect(w, &QCheckBox::stateChanged, w, detail::guarded(this, [this](int qtState) { clicked(qtState); }));
    return w;
}

QCheckBox* CheckBox::checkBox() const
{
    return qobject_cast<QCheckBox*>(widget());
}

void CheckBox::showState(QCheckBox* w) const
{
    if (!w)
        return;
    // Blocks stateChanged while the widget is updated, so that a change made by code does not come
    // back through clicked.
    const QSignalBlocker block(w);
    // Only code can make the box indeterminate; a click goes on to ticked or unticked.
    w->setTristate(state_ == Indeterminate);
    w->setCheckState(state_ == Checked ? Qt::Checked : state_ == Indeterminate ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::clicked(int qtState)
{
    // The numbering differs: Qt uses 1 for partially checked and 2 for checked, this class the
    // reverse, so values must be mapped and not cast.
    const int state = qtState == Qt::Checked ? Checked : qtState == Qt::PartiallyChecked ? Indeterminate : Unchecked;
    if (state == state_)
        return;
    state_ = state;
    // Once a click has left Indeterminate, the third state is switched off; otherwise later clicks
    // would cycle back into it.
    if (QCheckBox* w = checkBox(); w && state_ != Indeterminate)
        w->setTristate(false);
    Event_Action();
}

void CheckBox::setState(int state)
{
    // Numbers outside the enum, such as 7, count as Unchecked.
    if (state != Checked && state != Indeterminate)
        state = Unchecked;
    if (state == state_)
        return;
    state_ = state;
    showState(checkBox());
    if (!isGone())
        Event_Action();
}

void CheckBox::setCaption(const std::string& caption)
{
    caption_ = caption;
    if (QCheckBox* w = checkBox())
        w->setText(detail::literalCaption(caption_));
}

bool CheckBox::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Value") setValue(propertyBool(value));
    else if (name == "State") setState(propertyInt(value));
    else if (name == "Caption") setCaption(propertyString(value));
    else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
