#pragma once

#include "framework/ControlHost.h"
#include "framework/Event.h"
#include "framework/Rect.h"
#include "framework/RectControl.h"

#include <memory>
#include <string>
#include <vector>

namespace framework {

class Graphics;
class Picture;

// A control that its owner draws: Paint hands over a drawing context of the
// control's size each time it needs drawing (after the Backdrop, when it has
// one). A canvas also holds container controls embedded into it
// (ContainerControl::EmbedWithin with the canvas as host); they, and the
// controls whose "Parent" is the canvas, move with Scroll.
class Canvas : public RectControl, public ControlHost {
public:
    Canvas();
    ~Canvas() override;

    // The areas to redraw are the parts of the control that need it; handlers
    // may ignore them and draw everything.
    Event<void(Graphics& g, const std::vector<Rect>& areas)> Paint;

    const std::shared_ptr<Picture>& Backdrop() const { return backdrop_; }
    void setBackdrop(const std::shared_ptr<Picture>& picture);
    // A transparent canvas shows what lies under it where it draws nothing;
    // an opaque one first fills itself with the window's background.
    bool Transparent() const { return transparent_; }
    void setTransparent(bool value);
    bool EraseBackground() const { return eraseBackground_; }
    void setEraseBackground(bool value) { eraseBackground_ = value; }
    bool DoubleBuffer() const { return doubleBuffer_; }
    void setDoubleBuffer(bool value) { doubleBuffer_ = value; }

    // Moves the embedded controls and those whose parent is the canvas by dx,
    // dy pixels (positive is right and down) and redraws the canvas.
    void Scroll(int dx, int dy);

    using RectControl::Refresh;
    void Refresh(bool eraseBackground);
    void Invalidate(bool eraseBackground = true) { Refresh(eraseBackground); }

    QWidget* hostWidget() const override { return widget(); }
    bool hostIsGone() const override { return isGone(); }
    void closeControl() override;
    bool applyProperty(const std::string& name, const PropertyValue& value) override;

protected:
    QWidget* createWidget(QWidget* parent) override;
    // A subclass that draws itself overrides this; the default raises Paint.
    virtual void Event_Paint(Graphics& g, const std::vector<Rect>& areas) { Paint(g, areas); }

private:
    void paintInto(Graphics& g, const std::vector<Rect>& areas);

    std::shared_ptr<Picture> backdrop_;
    bool transparent_ = false;
    bool eraseBackground_ = true;
    bool doubleBuffer_ = false;
};

} // namespace framework
