#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QPushButton;

namespace framework {

// A push button with a caption, raising Action on each click. It takes no
// keyboard focus unless its settings ask for it. The original's appearance
// settings (ButtonType, Bevel, CaptionAlign, CaptionPlacement, CaptionDelta,
// Icon, IconAlign, HasMenu, ...) are accepted; a plain button with a centred
// caption stands for all of them.
class BevelButton final : public RectControl {
public:
    enum ButtonTypeKind { PushButton = 0, Toggles = 1, Sticky = 2 };

    BevelButton();
    ~BevelButton() override;

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);

    int ButtonType() const { return buttonType_; }
    void setButtonType(int type);
    // The pressed state of a toggling or sticky button.
    bool Value() const { return value_; }
    void setValue(bool value);

    Color TextColor() const { return textColor_; }
    void setTextColor(Color color);

    // Clicks the button as the user would.
    void Push();

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    Event<void()> Action;

protected:
    QWidget* createWidget(QWidget* parent) override;
    virtual void Event_Action() { Action(); }

private:
    QPushButton* button() const;
    void applyLook(QPushButton* w) const;
    void clicked();

    std::string caption_;
    int buttonType_ = PushButton;
    bool value_ = false;
    Color textColor_ = Color::fromRgb(0x000000);
    bool hasBackColor_ = false;
    Color backColor_ = Color::fromRgb(0xFFFFFF);
};

} // namespace framework
