#pragma once

#include "framework/Control.h"
#include "framework/MouseCursor.h"

#include <memory>
#include <string>

class QWidget;
class QFont;
class QEvent;

namespace framework {

namespace detail {
class RectControlEventFilter;
struct WidgetHandle;
}

// A control with a place on screen. Left/Top are relative to the host's
// content area (or to the parent control's area when "Parent" names one).
// Text sizes are in pixels; the font family falls back to the platform's
// sans-serif when the requested one is not installed.
class RectControl : public Control {
public:
    ~RectControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setLeft(int value);
    void setTop(int value);
    void setWidth(int value);
    void setHeight(int value);
    void setBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void setVisible(bool value);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool value);

    const std::string& HelpTag() const { return helpTag_; }
    void setHelpTag(const std::string& text);

    const std::string& TextFont() const { return textFont_; }
    void setTextFont(const std::string& family);
    double TextSize() const { return textSize_; }
    void setTextSize(double pixels);
    bool Bold() const { return bold_; }
    void setBold(bool value);
    bool Italic() const { return italic_; }
    void setItalic(bool value);
    bool Underline() const { return underline_; }
    void setUnderline(bool value);

    MouseCursor mouseCursor() const { return cursor_; }
    void setMouseCursor(MouseCursor cursor);

    // Asks for a repaint.
    void Refresh();
    void Invalidate() { Refresh(); }
    // Keyboard focus.
    void SetFocus();

    bool applyProperty(const std::string& name, const PropertyValue& value) override;
    bool isGone() const override;
    void closeControl() override;
    void attachToHost(ControlHost& host) override;

    // Events the owner may handle. The Boolean ones return True when handled.
    Event<bool(int x, int y)> MouseDown;
    Event<void(int x, int y)> MouseUp;
    Event<void(int x, int y)> MouseDrag;
    Event<void(int x, int y)> MouseMove;
    Event<void(int x, int y)> MouseEnter;
    Event<void(int x, int y)> MouseExit;
    Event<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    Event<bool(const std::string& key)> KeyDown;
    Event<void()> GotFocus;
    Event<void()> LostFocus;

    // The widget, for the layer's own use; null once gone.
    QWidget* widget() const;

protected:
    RectControl();

    // Makes the widget of this kind of control, as a child of `parent`.
    virtual QWidget* createWidget(QWidget* parent) = 0;
    // Applies the font settings to the widget; kinds with special text
    // drawing override it.
    virtual void applyFont();
    QFont currentFont() const;

    // Subclasses that handle an event themselves override these; the defaults
    // pass the event on to the owner's handler.
    virtual bool Event_MouseDown(int x, int y) { return MouseDown(x, y); }
    virtual void Event_MouseUp(int x, int y) { MouseUp(x, y); }
    virtual void Event_MouseDrag(int x, int y) { MouseDrag(x, y); }
    virtual void Event_MouseMove(int x, int y) { MouseMove(x, y); }
    virtual void Event_MouseEnter(int x, int y) { MouseEnter(x, y); }
    virtual void Event_MouseExit(int x, int y) { MouseExit(x, y); }
    virtual bool Event_MouseWheel(int x, int y, int dx, int dy) { return MouseWheel(x, y, dx, dy); }
    virtual bool Event_KeyDown(const std::string& key) { return KeyDown(key); }
    virtual void Event_GotFocus() { GotFocus(); }
    virtual void Event_LostFocus() { LostFocus(); }

    // Whether mouse events of the widget itself are forwarded (kinds whose
    // widget consumes its own clicks, such as buttons, turn parts off).
    virtual bool forwardsMouseEvents() const { return true; }

private:
    friend class detail::RectControlEventFilter;
    bool handleWidgetEvent(QEvent* event);
    void placeWidget();
    void reparentTo(const std::string& parentName);

    std::unique_ptr<detail::WidgetHandle> widget_;
    int left_ = 0, top_ = 0, width_ = 100, height_ = 100;
    bool visible_ = true;
    bool enabled_ = true;
    bool mouseDownHandled_ = false;
    std::string helpTag_;
    std::string textFont_ = "System";
    double textSize_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
    MouseCursor cursor_ = MouseCursor::Standard;
};

// The character text a key event carries, as the framework reports it:
// Return is "\r" (13), Enter "\x03" (3), Backspace "\b" (8), Delete "\x7f" (127).
std::string keyText(int qtKey, const std::string& text);

} // namespace framework
