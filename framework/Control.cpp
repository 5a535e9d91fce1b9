#include "framework/Control.h"

namespace framework {

Control::~Control() = default;

void Control::applyProperties(const PropertyTable& table)
{
    for (const auto& property : table)
        applyProperty(property.name, property.value);
}

bool Control::applyProperty(const std::string& name, const PropertyValue&)
{
    return name == "Name";
}

} // namespace framework
