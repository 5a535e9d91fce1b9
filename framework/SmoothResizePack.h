#pragma once

#include <memory>

namespace framework {

class Window;

// The component pack's animated window resize: the window grows or shrinks
// to width by height over a short animation (at the test seams' time scale),
// keeping its top-left corner, and ends exactly at that size. A new resize of
// the same window replaces one still running; a window that closes meanwhile
// simply stops.
void SmoothResizePack(Window& window, int width, int height);
void SmoothResizePack(const std::shared_ptr<Window>& window, int width, int height);

// Whether an animated resize of the window is still under way.
bool SmoothResizeRunning(const Window& window);

} // namespace framework
