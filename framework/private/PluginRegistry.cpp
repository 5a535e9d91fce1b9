#include "framework/private/PluginRegistry.h"

namespace framework::detail {

const std::vector<PluginComponent>& builtInPlugins()
{
    static const std::vector<PluginComponent> components = [] {
        std::vector<PluginComponent> list;
        list.push_back({"AppearanceControls", {}});
        list.push_back({"Cryptography", {}});
        list.push_back({"InternetEncodings", {}});
        list.push_back({"SSLSocket", {}});
        list.push_back({"OpenDialogPack", {}});
        list.push_back({"SmoothResizePack", {}});
        list.push_back({"BackgroundThreadPack", {}});
        return list;
    }();
    return components;
}

} // namespace framework::detail
