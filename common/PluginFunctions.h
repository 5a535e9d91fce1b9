#pragma once

#include <any>
#include <memory>
#include <string>

namespace framework {
class OpenDialogPack;
class PluginFunctionTable;
class Window;
}

// The plugin functions the program calls, looked up once at start.
enum PluginSlot : unsigned {
    SlotEncodeURLComponent = 0,
    SlotOpenDialogShowDialog,
    SlotSmoothResize,
    PluginSlotCount,
};
// The table the start filled; an empty one until then.
const framework::PluginFunctionTable& pluginFunctions();
// The start hands over the table it filled (ProgramMain.cpp).
void installPluginFunctions(std::unique_ptr<framework::PluginFunctionTable> table);
// Tests put a function of their own into a slot.
void replacePluginFunction(PluginSlot slot, std::any function);

// The plugin functions the program calls, each through its slot of the table
// filled at start. The components are built into the framework here, so a
// slot left empty falls back to the framework's own routine.
namespace plugins {

std::string EncodeURLComponent(const std::string& text);
void ShowDialog(framework::OpenDialogPack& dialog);
void SmoothResizePack(const std::shared_ptr<framework::Window>& window, int width, int height);

} // namespace plugins
