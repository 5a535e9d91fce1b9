/*
 * Builds the settings tables that the dialogs give to their windows, controls and HTTP clients,
 * and works out where a dialog opens. The builders for visible controls pass their settings
 * through text(), which puts the font and size in front; dialogWindow and plainClient make their
 * tables directly. A table is a sequence of name and value pairs, so the order written here is the
 * order it keeps.
 */
#include "dialogs/DialogForm.h"

#include "framework/Label.h"
#include "framework/Screen.h"
#include "framework/Text.h"
#include "framework/Window.h"

#include <iterator>

using framework::Color;
using framework::PropertyTable;

namespace dialogs {

namespace {

constexpr int kAboveCentre = 140;

// Starts with the font and size and appends the caller's settings in their given order. The
// settings arrive by value, so their entries can be moved out without touching anything the caller
// still holds.
PropertyTable text(double size, PropertyTable settings)
{
    PropertyTable table{{"TextFont", std::string("Verdana")}, {"TextSize", size}};
    table.insert(table.end(), std::make_move_iterator(settings.begin()), std::make_move_iterator(settings.end()));
    return table;
}

} // namespace

// The title, width and height are what varies from dialog to dialog; the other window settings are
// fixed here, so a change to one of them reaches each dialog that uses this table.
PropertyTable dialogWindow(const std::string& title, int width, int height)
{
    return {
        {"Width", width}, {"Height", height},
        {"MinWidth", 64}, {"MinHeight", 64}, {"MaxWidth", 32000}, {"MaxHeight", 32000},
        {"Resizeable", false}, {"LiveResize", false},
        {"Frame", framework::Window::MovableModal}, {"Placement", framework::Window::Default},
        {"Title", title},
        {"HasBackColor", true}, {"BackColor", Color::fromRgb(0xFFFFFF)},
        {"Composite", false}, {"Visible", true},
        {"CloseButton", true}, {"MinimizeButton", true}, {"MaximizeButton", false},
        {"FullScreenButton", false}, {"FullScreen", false},
        {"MenuBarVisible", false}, {"MacProcID", 0},
    };
}

// textSize goes to text() and so lands ahead of the position and caption, while bold is an
// ordinary entry among the later settings.
PropertyTable label(int left, int top, int width, int height, const std::string& caption, double textSize, bool bold)
{
    return text(textSize, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Text", caption}, {"Bold", bold}, {"Italic", false}, {"Underline", false},
        {"TextColor", Color::fromRgb(0x000000)}, {"TextAlign", framework::Label::AlignLeft},
        {"Multiline", false}, {"Selectable", false}, {"Transparent", false},
        {"Visible", true}, {"Enabled", true},
    });
}

// The field starts empty and editable, and accepts the focus, which bevelButton turns off for its
// buttons.
PropertyTable textField(int left, int top, int width, int height)
{
    return text(10, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Border", true}, {"BackColor", Color::fromRgb(0xFFFFFF)}, {"TextColor", Color::fromRgb(0x000000)},
        {"Text", std::string()}, {"CueText", std::string()}, {"LimitText", 0}, {"Mask", std::string()},
        {"ReadOnly", false}, {"Password", false}, {"TextAlign", 0}, {"AutomaticallyCheckSpelling", false},
        {"AcceptTabs", false}, {"UseFocusRing", true}, {"AcceptFocus", true},
        {"Visible", true}, {"Enabled", true},
    });
}

PropertyTable bevelButton(int left, int top, int width, int height, const std::string& caption)
{
    return text(10, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Caption", caption}, {"TextColor", Color::fromRgb(0x000000)},
        {"ButtonType", 0}, {"Bevel", 0}, {"IconAlign", 0}, {"IconDX", 0}, {"IconDY", 0},
        {"CaptionAlign", 3}, {"CaptionPlacement", 1}, {"CaptionDelta", 0}, {"HasMenu", 0},
        {"HasBackColor", false}, {"Value", false}, {"AcceptFocus", false},
        {"Visible", true}, {"Enabled", true},
    });
}

PropertyTable checkBox(int left, int top, int width, int height, const std::string& caption)
{
    return text(10, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Caption", caption}, {"Value", false}, {"State", 0},
        {"Visible", true}, {"Enabled", true},
    });
}

// Differs from label in its fixed size of 10 and in giving no Bold, Italic, Underline or
// Transparent entry; those are not set from here.
PropertyTable link(int left, int top, int width, int height, const std::string& caption)
{
    return text(10, {
        {"Left", left}, {"Top", top}, {"Width", width}, {"Height", height},
        {"Text", caption}, {"TextColor", Color::fromRgb(0x000000)}, {"TextAlign", framework::Label::AlignLeft},
        {"Multiline", false}, {"Selectable", false},
        {"Visible", true}, {"Enabled", true},
    });
}

// The table is built on the first call and shared by later ones. It lives until the program exits,
// so callers may keep the reference.
const PropertyTable& plainClient()
{
    static const PropertyTable table{{"Address", std::string()}, {"Port", 0}, {"httpProxyAddress", std::string()},
                                     {"httpProxyPort", 0}, {"yield", false}};
    return table;
}

// Uses the window's current width and height, so the size must be set before the call. On a 1920
// by 1080 screen, a 386 by 191 dialog gets a left of 960 - 193 = 767 and a top of 540 - 95.5 - 140
// = 304.5, before toInt32 makes it whole. Dividing by 2.0 keeps the halves until that last step.
void placeAboveCentre(framework::Window& window)
{
    const auto screen = framework::Screen::At(0);
    window.setLeft(framework::toInt32(screen.Width() / 2.0 - window.Width() / 2.0));
    window.setTop(framework::toInt32(screen.Height() / 2.0 - window.Height() / 2.0 - kAboveCentre));
}

} // namespace dialogs
