#pragma once

#include "framework/ControlHost.h"
#include "framework/Event.h"
#include "framework/Rect.h"
#include "framework/RectControl.h"

#include <memory>
#include <vector>

namespace framework {

class Graphics;
class Window;

// A control that holds controls of its own and is placed into a window (or
// another container) at run time with EmbedWithin. Its controls are created
// when it is embedded; their Open and then the container's Open follow.
class ContainerControl : public RectControl, public ControlHost {
public:
    ContainerControl();
    ~ContainerControl() override;

    // Places the container into `host` at the given place and size (a size of
    // -1 keeps the designed one), builds its controls and raises the Opens.
    void EmbedWithin(ControlHost& host, int left, int top, int width = -1, int height = -1);
    void EmbedWithin(const std::shared_ptr<Window>& window, int left, int top, int width = -1, int height = -1);

    bool isEmbedded() const { return embedded_; }
    QWidget* hostWidget() const override { return widget(); }
    bool hostIsGone() const override { return isGone(); }
    void closeControl() override;

    // Applies the container's own design settings (Width, Height, ...).
    void applyContainerProperties(const PropertyTable& settings) { applyProperties(settings); }

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    // Raised when the container's own area needs drawing, under its controls.
    Event<void(Graphics& g, const std::vector<Rect>& areas)> Paint;

protected:
    // The container's design: its own settings, then its controls in creation order.
    virtual void Layout() {}
    virtual void CreateControls() {}
    QWidget* createWidget(QWidget* parent) override;
    virtual void Event_Paint(Graphics& g, const std::vector<Rect>& areas) { Paint(g, areas); }

private:
    bool embedded_ = false;
    bool transparent_ = true;
    bool hasBackColor_ = false;
    Color backColor_;
};

} // namespace framework
