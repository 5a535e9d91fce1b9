#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QLineEdit;

namespace framework {

// A one-line text entry. KeyDown (from RectControl) comes before the field
// sees the key, with Return as "\r" (13), Enter "\x03" (3), Backspace "\b" (8)
// and Delete "\x7f" (127); a handler that returns True keeps the key from the
// field. TextChange follows every change of the text, typed or set by code.
class TextField final : public RectControl {
public:
    enum AlignType { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    TextField();
    ~TextField() override;

    const std::string& Text() const { return text_; }
    void setText(const std::string& text);

    // Typed characters are masked.
    bool Password() const { return password_; }
    void setPassword(bool value);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool value);
    // The most characters the user may type; 0 means no limit.
    int LimitText() const { return limitText_; }
    void setLimitText(int count);
    // The grey hint shown while the field is empty.
    const std::string& CueText() const { return cueText_; }
    void setCueText(const std::string& text);
    int Alignment() const { return alignment_; }
    void setAlignment(int align);
    bool Border() const { return border_; }
    void setBorder(bool value);
    Color TextColor() const { return textColor_; }
    void setTextColor(Color color);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color color);

    // The selection, in characters: where it starts and how long it is.
    int SelStart() const;
    void setSelStart(int position);
    int SelLength() const;
    void setSelLength(int length);
    std::string SelText() const;

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    Event<void()> TextChange;

protected:
    QWidget* createWidget(QWidget* parent) override;
    virtual void Event_TextChange() { TextChange(); }

private:
    QLineEdit* lineEdit() const;
    void applyLook(QLineEdit* w) const;
    void textEdited(const std::string& text);

    std::string text_;
    bool password_ = false;
    bool readOnly_ = false;
    int limitText_ = 0;
    std::string cueText_;
    int alignment_ = AlignDefault;
    bool border_ = true;
    Color textColor_ = Color::fromRgb(0x000000);
    Color backColor_ = Color::fromRgb(0xFFFFFF);
    int selStart_ = 0;
    int selLength_ = 0;
};

} // namespace framework
