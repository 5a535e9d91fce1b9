#include "framework/private/PluginRegistry.h"

#include "framework/Text.h"

#include <functional>
#include <string>

namespace framework::detail {

const std::vector<PluginComponent>& builtInPlugins()
{
    static const std::vector<PluginComponent> components = [] {
        std::vector<PluginComponent> list;
        list.push_back({"AppearanceControls", {}});
        list.push_back({"Cryptography", {}});
        list.push_back({"InternetEncodings",
            {{"EncodeURLComponent(Text As String) As String",
                std::function<std::string(const std::string&)>(
                    [](const std::string& text) { return framework::EncodeURLComponent(text); })}}});
        list.push_back({"SSLSocket", {}});
        list.push_back({"OpenDialogPack", {}});
        list.push_back({"SmoothResizePack", {}});
        list.push_back({"BackgroundThreadPack", {}});
        return list;
    }();
    return components;
}

} // namespace framework::detail
