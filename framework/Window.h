#pragma once

#include "framework/ControlHost.h"
#include "framework/Properties.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace framework {

class MenuBar;

namespace detail {
class WindowWidget;
}

// A top-level window. A subclass lays itself out in Layout (window settings)
// and CreateControls (its controls, in creation order); the framework calls
// both while it constructs the window, then raises every control's Open and
// then the window's own Open. A window designed visible opens (and shows)
// when it is constructed. An open window is kept alive by the framework
// until it closes.
class Window : public ControlHost, public std::enable_shared_from_this<Window> {
public:
    // Frames the program uses.
    enum FrameType { Document = 0, MovableModal = 1, ModalDialog = 2, Floating = 3, Plain = 4 };
    // Placements (applied when the window first shows).
    enum PlacementType { Default = 0, ParentWindow = 1, MainScreen = 2, ParentWindowScreen = 3, Stagger = 4 };

    ~Window() override;

    // Builds a window of kind W: Layout, CreateControls, the controls' Open,
    // then (when designed visible) the window's Open and showing it.
    template <class W, class... Args>
    static std::shared_ptr<W> create(Args&&... args)
    {
        auto window = std::make_shared<W>(std::forward<Args>(args)...);
        window->construct();
        return window;
    }

    // The open window of kind W, or a newly constructed one.
    template <class W>
    static std::shared_ptr<W> ImplicitInstance()
    {
        for (const auto& w : openWindows())
            if (auto typed = std::dynamic_pointer_cast<W>(w))
                return typed;
        return create<W>();
    }

    // Every window that is open now, front to back order not guaranteed.
    static std::vector<std::shared_ptr<Window>> openWindows();

    void Show();
    void Hide();
    // Runs CancelClose (which may veto) and then Close; returns true when closed.
    bool Close();
    void Refresh();

    bool isOpen() const { return open_; }
    bool hostIsGone() const override { return !open_; }
    QWidget* hostWidget() const override;

    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title);
    int Left() const;
    int Top() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setLeft(int value);
    void setTop(int value);
    void setWidth(int value);
    void setHeight(int value);
    void setBounds(int left, int top, int width, int height);
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void setMaxHeight(int value);
    bool Visible() const;
    void setVisible(bool value);
    int Frame() const { return frame_; }
    Color BackColor() const { return backColor_; }
    bool HasBackColor() const { return hasBackColor_; }

    std::shared_ptr<MenuBar> menuBar() const { return menuBar_; }
    void setMenuBar(const std::shared_ptr<MenuBar>& bar);
    // Whether a menu bar is drawn in this window: on platforms without an
    // application-wide one, document windows carry it and dialogs do not.
    bool showsMenuBar() const;

    // Applies window design settings (Width, Height, Title, Frame, ...).
    void applyWindowProperties(const PropertyTable& settings);

    // Raised by the framework; subclasses override.
    virtual void Event_Open() {}
    // Return true to keep the window open.
    virtual bool Event_CancelClose(bool appQuitting) { (void)appQuitting; return false; }
    virtual void Event_Close() {}
    virtual void Event_Resized() {}

    // The framework's side of the window's lifetime (used by the application
    // on quit): CancelClose, unless the window was asked already, then Close.
    bool closeFor(bool appQuitting, bool alreadyAsked = false);

protected:
    Window();

    virtual void Layout() {}
    virtual void CreateControls() {}

private:
    friend class detail::WindowWidget;
    void construct();
    void open();
    void applyGeometry();
    void resizeFromCode(int left, int top, int width, int height);
    void installMenuBar();
    bool closeRequestedByUser();

    detail::WindowWidget* widget_ = nullptr;
    std::shared_ptr<MenuBar> menuBar_;
    std::string title_;
    int left_ = -1, top_ = -1;
    int width_ = 300, height_ = 300;
    int minWidth_ = 64, minHeight_ = 64, maxWidth_ = 32000, maxHeight_ = 32000;
    bool resizeable_ = true;
    bool designedVisible_ = true;
    bool open_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    bool applyingGeometry_ = false;
    int frame_ = Document;
    int placement_ = Default;
    bool hasBackColor_ = false;
    Color backColor_ = Color::fromRgb(0xFFFFFF);
    bool closeButton_ = true, minimizeButton_ = true, maximizeButton_ = true;
};

} // namespace framework
