#pragma once

#include "framework/Properties.h"

#include <string>

namespace framework {
class Window;
}

// The design data the four dialogs share: their window settings, the settings
// tables of their kinds of control, and where they open on the screen.
namespace dialogs {

// A movable modal, fixed-size, white dialog with a close and a minimise box.
framework::PropertyTable dialogWindow(const std::string& title, int width, int height);

// Every text is Verdana; the size comes before the rest of a control's settings.
framework::PropertyTable label(int left, int top, int width, int height, const std::string& text,
                               double textSize = 10, bool bold = false);
framework::PropertyTable textField(int left, int top, int width, int height);
framework::PropertyTable bevelButton(int left, int top, int width, int height, const std::string& caption);
framework::PropertyTable checkBox(int left, int top, int width, int height, const std::string& caption);
framework::PropertyTable link(int left, int top, int width, int height, const std::string& text);
// An HTTP client with no preset host, port or proxy: each request's URL names its host.
const framework::PropertyTable& plainClient();

// Centres the window across the main screen, with its middle 140 pixels
// above the screen's middle.
void placeAboveCentre(framework::Window& window);

} // namespace dialogs
