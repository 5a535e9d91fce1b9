/*
 * Routes three calls through a replaceable table of functions: each wrapper asks its slot for a
 * function of the expected signature and uses the framework's routine when it gets none. The table
 * is made empty on first need, so the wrappers also work before installPluginFunctions has run.
 */
#include "common/PluginFunctions.h"

#include "framework/OpenDialogPack.h"
#include "framework/Runtime.h"
#include "framework/SmoothResizePack.h"
#include "framework/Text.h"
#include "framework/Window.h"

#include <utility>

namespace {

std::unique_ptr<framework::PluginFunctionTable>& functionTable()
{
    static std::unique_ptr<framework::PluginFunctionTable> table;
    return table;
}

} // namespace

const framework::PluginFunctionTable& pluginFunctions()
{
    auto& table = functionTable();
    if (!table)
        table = std::make_unique<framework::PluginFunctionTable>(PluginSlotCount);
    return *table;
}

void installPluginFunctions(std::unique_ptr<framework::PluginFunctionTable> table)
{
    // The former table is destroyed here, so a reference taken earlier from pluginFunctions() must
    // not be used afterwards.
    functionTable() = std::move(table);
}

void replacePluginFunction(PluginSlot slot, std::any function)
{
    // Called for its side effect: it makes the table if there is none, so the dereference below is
    // valid.
    pluginFunctions();
    functionTable()->replace(slot, std::move(function));
}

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
