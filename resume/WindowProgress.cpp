/*
 * Builds a small modal dialog with a status label and a progress wheel, and keeps
 * activeProgressWindow in step with whether that dialog is open. Layout sets the menu bar and
 * window properties, and CreateControls adds the two controls, the label empty and the wheel
 * hidden. The open event stores the window in the shared pointer and the close event clears it, so
 * code that wants to report progress can tell from the pointer whether to reuse a window or create
 * one.
 */
#include "resume/WindowProgress.h"

#include "framework/Label.h"
#include "framework/ProgressWheel.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"

#include <string>

using framework::Color;

WindowProgress::WindowProgress() = default;
WindowProgress::~WindowProgress() = default;

void WindowProgress::Layout()
{
    setMenuBar(MenuBar1::ImplicitInstance());
    applyWindowProperties({
        {"Width", 342}, {"Height", 64},
        {"MinWidth", 64}, {"MinHeight", 64}, {"MaxWidth", 32000}, {"MaxHeight", 32000},
        {"Frame", framework::Window::ModalDialog}, {"Title", std::string()}, {"Placement", 0},
        {"HasBackColor", false}, {"BackColor", Color::fromRgb(0xFFFFFF)},
        {"Visible", true},
        {"CloseButton", true}, {"Resizeable", true}, {"LiveResize", true}, {"MinimizeButton", true},
        {"MaximizeButton", false}, {"FullScreenButton", false}, {"FullScreen", false}, {"Composite", false},
        {"MenuBarVisible", true},
    });
}

void WindowProgress::CreateControls()
{
    CreateControls0();
}

void WindowProgress::CreateControls0()
{
    LabelStatus = addControl<framework::Label>("LabelStatus", {
        {"TextFont", std::string("Verdana")}, {"TextSize", 10.0},
        {"Left", 55}, {"Top", 14}, {"Width", 266}, {"Height", 36},
        {"Enabled", true}, {"Visible", true}, {"Multiline", true}, {"Selectable", false},
        {"Text", std::string()}, {"TextColor", Color::fromRgb(0x000000)}, {"TextAlign", framework::Label::AlignDefault},
        {"Bold", false}, {"Italic", false}, {"Underline", false}, {"Transparent", false},
    });
    // The check shows the wheel once it has something to wait for.
    ProgressWheel1 = addControl<framework::ProgressWheel>("ProgressWheel1", {
        {"Left", 27}, {"Top", 11}, {"Width", 16}, {"Height", 16},
        {"Enabled", false}, {"Visible", false},
    });
}

void WindowProgress::Event_Open()
{
    // shared_from_this works only when a shared_ptr already owns the window, so it has to be
    // created through one, as Window::create does.
    activeProgressWindow = std::static_pointer_cast<WindowProgress>(shared_from_this());
}

void WindowProgress::Event_Close()
{
    // Without this the next check would find the closed window and write its status there.
    activeProgressWindow = nullptr;
}
