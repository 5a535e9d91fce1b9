#pragma once

#include "framework/Event.h"
#include "framework/Label.h"

#include <string>

// A label that acts as a hyperlink: gold and underlined, a pointing finger
// under the mouse, and a click tells the owner and then opens `url` in the
// default browser. The owner sees the link's own events, never the label's
// MouseDown, MouseEnter or MouseExit.
class StaticTextLink final : public framework::Label {
public:
    StaticTextLink();

    // Open `url` when clicked.
    bool showNow = true;
    // Empty means a click opens nothing; a new value counts from the next click.
    std::string url;

    // Raises loadURL.
    void loadURLLink();

    // Raised when the control opens, before Open (the inherited Open event,
    // raised after this one).
    framework::Event<void()> loadURL;
    // Raised on each click, before the address is opened, so the owner may
    // still change `url` or `showNow`.
    framework::Event<void()> MouseDown;

protected:
    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseEnter(int x, int y) override;
    void Event_MouseExit(int x, int y) override;
};
