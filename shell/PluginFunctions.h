#pragma once

#include <memory>
#include <string>

namespace framework {
class OpenDialogPack;
class Window;
}

// The plugin functions the program calls, each through its slot of the table
// filled at start. The components are built into the framework here, so a
// slot left empty falls back to the framework's own routine.
namespace plugins {

std::string EncodeURLComponent(const std::string& text);
void ShowDialog(framework::OpenDialogPack& dialog);
void SmoothResizePack(const std::shared_ptr<framework::Window>& window, int width, int height);

} // namespace plugins
