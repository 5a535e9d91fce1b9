#pragma once

#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

class QLabel;

namespace framework {

// A text label. Its text is always shown as plain text: texts from the
// service may hold markup characters, which are never interpreted.
// The program's hyperlink label builds on it.
class Label : public RectControl {
public:
    // Alignment numbers as the form designer writes them.
    enum AlignType { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    Label();
    ~Label() override;

    const std::string& Text() const { return text_; }
    void setText(const std::string& text);

    bool Multiline() const { return multiline_; }
    void setMultiline(bool value);
    int TextAlign() const { return textAlign_; }
    void setTextAlign(int align);
    // A transparent label lets what is under it show; an opaque one fills its
    // box with the window's background.
    bool Transparent() const { return transparent_; }
    void setTransparent(bool value);
    Color TextColor() const { return textColor_; }
    void setTextColor(Color color);
    bool Selectable() const { return selectable_; }
    void setSelectable(bool value);
    bool HasBackColor() const { return hasBackColor_; }
    void setHasBackColor(bool value);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color color);

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

protected:
    QWidget* createWidget(QWidget* parent) override;
    QLabel* label() const;

private:
    void applyText(QLabel* w) const;
    void applyLook(QLabel* w) const;

    std::string text_;
    bool multiline_ = false;
    int textAlign_ = AlignDefault;
    bool transparent_ = false;
    Color textColor_ = Color::fromRgb(0x000000);
    bool selectable_ = false;
    bool hasBackColor_ = false;
    Color backColor_ = Color::fromRgb(0xFFFFFF);
};

} // namespace framework
