/*
 * Declares a three-state check box whose state_ holds the truth, with or without a widget. Value
 * is a two-state view of it, and setValue goes through setState, so both setters share one path to
 * Action.
 */
#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QCheckBox;

namespace framework {

// A check box with a caption. Action follows every change of its state,
// clicked or set by code.
class CheckBox final : public RectControl {
public:
    enum StateType { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    CheckBox();
    ~CheckBox() override;

    // Indeterminate reads as false here; only State tells it from Unchecked.
    bool Value() const { return state_ == Checked; }
    void setValue(bool value) { setState(value ? Checked : Unchecked); }
    int State() const { return state_; }
    void setState(int state);

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    Event<void()> Action;

protected:
    QWidget* createWidget(QWidget* parent) override;
    virtual void Event_Action() { Action(); }

private:
    QCheckBox* checkBox() const;
    void showState(QCheckBox* w) const;
    void clicked(int qtState);

    int state_ = Unchecked;
    // The caption as given by the caller; the text prepared for Qt goes only to the widget.
    std::string caption_;
};

} // namespace framework
