#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

namespace framework::detail {

// The layer's own plugin components and the functions each one offers, keyed
// by signature text.
struct PluginComponent {
    std::string name;
    std::map<std::string, std::any> functions;
};

const std::vector<PluginComponent>& builtInPlugins();

} // namespace framework::detail
