#include "common/StaticTextLink.h"

#include "common/DesktopOpen.h"

namespace {

// The link colour, whatever the design data says.
constexpr framework::Color linkColor = framework::Color::fromRgb(0xBEA23E);

} // namespace

StaticTextLink::StaticTextLink() = default;

void StaticTextLink::loadURLLink()
{
    loadURL();
}

void StaticTextLink::Event_Open()
{
    setTransparent(true);
    setTextColor(linkColor);
    if (Enabled())
        setUnderline(true);
    loadURLLink();
    Open();
}

bool StaticTextLink::Event_MouseDown(int, int)
{
    // The owner's handler may close the window that holds this link.
    auto self = shared_from_this();
    MouseDown();
    if (!url.empty() && showNow)
        DesktopOpen::showURL(url);
    return false;
}

void StaticTextLink::Event_MouseEnter(int, int)
{
    if (!Enabled())
        return;
    setUnderline(true);
    setMouseCursor(framework::MouseCursor::FingerPointer);
}

void StaticTextLink::Event_MouseExit(int, int)
{
    if (Enabled())
        setUnderline(true);
    setMouseCursor(framework::MouseCursor::Standard);
}
