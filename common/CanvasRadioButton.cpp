/*
 * Draws a radio button and its caption into an off-screen picture with a mask, and keeps the
 * buttons of a group exclusive. A press selects the button, clears and redraws its peers, redraws
 * itself and then runs the owner's Action; painting only copies the finished picture. A change of
 * Value therefore shows only after buildBuffer. Peers are held by weak links, so a group keeps
 * none of its buttons alive.
 */
#include "common/CanvasRadioButton.h"

#include "framework/Application.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Text.h"
#include "common/ProjectPictures.h"

#include <algorithm>

namespace {

constexpr framework::Color black = framework::Color::fromRgb(0x000000);
constexpr framework::Color white = framework::Color::fromRgb(0xFFFFFF);

// Where the button picture sits: centred vertically in the control.
int pictureTop(int controlHeight, const std::shared_ptr<framework::Picture>& unselected)
{
    // A missing picture counts as 0 high. A picture of 12 in a control of 20 starts at 4.
    const int h = unselected ? unselected->Height() : 0;
    return framework::toInt32((controlHeight - h) / 2.0);
}

} // namespace

CanvasRadioButton::CanvasRadioButton() = default;

void CanvasRadioButton::buildBuffer()
{
    buffer = framework::Picture::create(Width(), Height(), 32);
    if (!buffer)
        return;
    auto unselected = radioButtonUnselectPicture();
    const int y = pictureTop(Height(), unselected);
    auto& g = buffer->Graphics();
    g.setForeColor(black);
    // The buffer is black all over and the caption is never drawn in it: the mask lets the black
    // through in the shape of the letters.
    g.FillRect(0, 0, Width(), Height());
    g.DrawPicture(Value ? radioButtonSelectPicture() : unselected, 0, y);
    buildBufferMask();
}

void CanvasRadioButton::buildBufferMask()
{
    bufferMask = framework::Picture::create(Width(), Height(), 32);
    if (!bufferMask)
        return;
    auto unselected = radioButtonUnselectPicture();
    const int h = unselected ? unselected->Height() : 0;
    const int w = unselected ? unselected->Width() : 0;
    const int y = pictureTop(Height(), unselected);
    // For a picture 16 high the baseline is 19 at font size 12 and 14 at size 10.
    int baseline = fontSize > 10 ? h + 3 : h - 2;

    auto& g = bufferMask->Graphics();
    // White parts of the mask hide the buffer and black parts show it, so everything starts
    // hidden.
    g.setForeColor(white);
    g.FillRect(0, 0, Width(), Height());
    g.setForeColor(black);
    g.FillRect(0, y, w, h);
    g.DrawPicture(radioButtonMaskPicture(), 0, y);

    // A picture 16 wide in a control of 120 puts the caption at 21, with 99 left for it.
    const int x = w + 5;
    const int room = Width() - x;
    // The caption is always set in Verdana: `font` is only kept.
    g.setTextFont("Verdana");
    g.setTextSize(fontSize);
    g.setBold(fontBold);
    g.setItalic(false);
    g.setUnderline(false);
    if (room < g.StringWidth(caption))
        baseline -= 5;  // room for a second line
    g.setForeColor(black);
    g.DrawString(caption, x, baseline, room);

    if (buffer)
        buffer->setMask(bufferMask);
    Refresh();
}

// Links two buttons both ways, but only these two: in a group of three each pair needs its own
// call.
void CanvasRadioButton::groupRadioButton(const std::shared_ptr<CanvasRadioButton>& other)
{
    if (!other)
        return;
    bool listed = false;
    for (const auto& peer : attachedRBs) {
        if (peer.lock() == other)
            listed = true;
        framework::Application::YieldToNextThread();
    }
    if (listed)
        return;
    // The peer is listed before the call back, which ends the recursion: a lists b, b lists a, and
    // a then finds b already there.
    attachedRBs.push_back(other);
    other->groupRadioButton(std::static_pointer_cast<CanvasRadioButton>(shared_from_this()));
}

std::vector<std::shared_ptr<CanvasRadioButton>> CanvasRadioButton::peers() const
{
    std::vector<std::shared_ptr<CanvasRadioButton>> alive;
    for (const auto& peer : attachedRBs)
        if (auto p = peer.lock())
            alive.push_back(p);
    return alive;
}

// Sets Value directly, because setValue on a peer would clear that peer's own group, this button
// included.
void CanvasRadioButton::setAttachRBs(bool value)
{
    // The list is read again on every step: a peer's redraw runs no events,
    // but the bound must never be taken from a stale copy.
    for (std::size_t i = 0; i < attachedRBs.size(); ++i) {
        if (auto peer = attachedRBs[i].lock()) {
            peer->Value = value;
            peer->buildBuffer();
        }
        framework::Application::YieldToNextThread();
    }
}

// A selected button stays selected when pressed again. Nothing is redrawn for this button here, so
// the caller must follow with buildBuffer.
void CanvasRadioButton::setValue()
{
    if (Value)
        return;
    Value = true;
    setAttachRBs(false);
}

bool CanvasRadioButton::Event_MouseDown(int, int)
{
    // The owner's Action may close the window that holds the button.
    auto self = shared_from_this();
    setMouseCursor(framework::MouseCursor::Wait);
    setValue();
    // Redrawn before Action, so that the owner's code runs with the new state already in the
    // buffer.
    buildBuffer();
    Action();
    setMouseCursor(framework::MouseCursor::Standard);
    return false;
}

void CanvasRadioButton::Event_MouseEnter(int, int)
{
    MouseEnter();
}

void CanvasRadioButton::Event_MouseExit(int, int)
{
    MouseExit();
}

void CanvasRadioButton::Event_Paint(framework::Graphics& g, const std::vector<framework::Rect>&)
{
    if (buffer)
        g.DrawPicture(buffer, 0, 0);
}

bool CanvasRadioButton::Event_KeyDown(const std::string&)
{
    return false;
}

bool CanvasRadioButton::Event_MouseWheel(int, int, int, int)
{
    return false;
}
