/*
 * Calls plugin routines through typed lookups in a shared function table, falling back to the
 * framework when a lookup yields nothing. Each call does its own lookup, as no function is cached
 * here.
 */
#include "shell/PluginFunctions.h"

#include "framework/OpenDialogPack.h"
#include "framework/Runtime.h"
#include "framework/SmoothResizePack.h"
#include "framework/Text.h"
#include "framework/Window.h"

namespace plugins {

std::string EncodeURLComponent(const std::string& text)
{
    if (const auto encode = pluginFunctions().get<std::string(const std::string&)>(SlotEncodeURLComponent))
        return encode(text);
    return framework::EncodeURLComponent(text);
}

void ShowDialog(framework::OpenDialogPack& dialog)
{
    if (const auto show = pluginFunctions().get<void(framework::OpenDialogPack&)>(SlotOpenDialogShowDialog))
        show(dialog);
    else
        dialog.ShowDialog();
}

// Both routes take the window by reference, so a null window has to be turned away before it is
// dereferenced.
void SmoothResizePack(const std::shared_ptr<framework::Window>& window, int width, int height)
{
    if (!window)
        return;
    if (const auto resize = pluginFunctions().get<void(framework::Window&, int, int)>(SlotSmoothResize))
        resize(*window, width, height);
    else
        framework::SmoothResizePack(*window, width, height);
}

} // namespace plugins
