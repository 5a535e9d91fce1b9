/*
 * Builds the fixed table of plugin components and the functions they offer, each callable stored
 * as std::any under its signature text. A caller finds a component by name and a function by its
 * exact key, and then has to cast to the stored type.
 */
#include "framework/private/PluginRegistry.h"

#include "framework/OpenDialogPack.h"
#include "framework/SmoothResizePack.h"
#include "framework/Text.h"
#include "framework/Window.h"

#include <functional>
#include <string>

namespace framework::detail {

const std::vector<PluginComponent>& builtInPlugins()
{
    // Filled once at the first call, so the returned reference and its entries stay valid and
    // unchanged for the rest of the run.
    static const std::vector<PluginComponent> components = [] {
        std::vector<PluginComponent> list;
        // An empty map makes the component known by name while it offers no functions.
        list.push_back({"AppearanceControls", {}});
        list.push_back({"Cryptography", {}});
        // The lambda is wrapped in a named std::function type because any_cast needs the exact
        // type that was stored; a bare lambda's type could not be named by the caller.
        list.push_back({"InternetEncodings",
            {{"EncodeURLComponent(Text As String) As String",
                std::function<std::string(const std::string&)>(
                    [](const std::string& text) { return framework::EncodeURLComponent(text); })}}});
        list.push_back({"SSLSocket", {}});
        list.push_back({"OpenDialogPack",
            {{"OpenDialogPack.ShowDialog()",
                std::function<void(framework::OpenDialogPack&)>(
                    [](framework::OpenDialogPack& dialog) { dialog.ShowDialog(); })}}});
        list.push_back({"SmoothResizePack",
            {{"SmoothResizePack(w As Window, Width As Integer, Height As Integer)",
                std::function<void(framework::Window&, int, int)>(
                    [](framework::Window& window, int width, int height) {
                        framework::SmoothResizePack(window, width, height);
                    })}}});
        list.push_back({"BackgroundThreadPack", {}});
        return list;
    }();
    return components;
}

} // namespace framework::detail
