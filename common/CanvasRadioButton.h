#pragma once

#include "framework/Canvas.h"
#include "framework/Event.h"
#include "framework/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace framework {
class Graphics;
class Picture;
}

// A radio button drawn from the project's radio-button pictures with its
// caption to the right, on a transparent background. The image is composed
// off screen (buildBuffer) and painting only copies it. Buttons of one choice
// are grouped pairwise with groupRadioButton; a click selects this one,
// deselects and redraws the peers and raises Action (also when it was
// already selected). Setting Value from code changes only the property: the
// owner redraws with buildBuffer.
class CanvasRadioButton final : public framework::Canvas {
public:
    CanvasRadioButton();

    // The composed image that painting copies; null until the first buildBuffer.
    std::shared_ptr<framework::Picture> buffer;
    std::string caption;
    // Kept with the settings; the caption is always drawn in "Verdana".
    std::string font = "Verdana";
    bool fontBold = false;
    // Caption size; above 10 it also moves the caption's baseline.
    int fontSize = 10;
    bool Value = false;

    void buildBuffer();
    void buildBufferMask();
    // Makes `other` and this button peers of each other (each listed once).
    // A null button is ignored.
    void groupRadioButton(const std::shared_ptr<CanvasRadioButton>& other);
    // The peers, in grouping order (the ones still alive).
    std::vector<std::shared_ptr<CanvasRadioButton>> peers() const;

    // Owner events; the canvas's own MouseEnter and MouseExit reach the owner
    // only as these.
    framework::Event<void()> Action;
    framework::Event<void()> MouseEnter;
    framework::Event<void()> MouseExit;

protected:
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseEnter(int x, int y) override;
    void Event_MouseExit(int x, int y) override;
    void Event_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas) override;
    // The button offers no context menu, takes no drop and no keys, ignores
    // the wheel, and passes none of these on to its owner.
    bool Event_KeyDown(const std::string& key) override;
    bool Event_MouseWheel(int x, int y, int dx, int dy) override;
    void Event_MouseUp(int, int) override {}
    void Event_MouseDrag(int, int) override {}
    void Event_MouseMove(int, int) override {}
    void Event_GotFocus() override {}
    void Event_LostFocus() override {}

private:
    void setAttachRBs(bool value);
    void setValue();

    // Weak, so that two grouped buttons do not keep each other alive after
    // their window has let them go.
    std::vector<std::weak_ptr<CanvasRadioButton>> attachedRBs;
    std::shared_ptr<framework::Picture> bufferMask;
};
