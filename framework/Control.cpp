/*
 * Applies design settings by name and reports those that no class in the control's applyProperty
 * chain accepts.
 */
#include "framework/Control.h"

#include <QtGlobal>

#include <utility>

namespace framework {

namespace {

Control::UnknownSettingHandler& unknownSettingHandler()
{
    // A function-local static is built on first use, so a handler can be set even during static
    // initialisation.
    static Control::UnknownSettingHandler handler;
    return handler;
}

void reportUnknownSetting(const std::string& control, const std::string& setting)
{
    const std::string who = control.empty() ? std::string("An unnamed control") : "Control \"" + control + "\"";
    const std::string message = who + " has no design setting \"" + setting + "\"";
    if (const auto& handler = unknownSettingHandler()) {
        handler(message);
        return;
    }
#ifdef NDEBUG
    // The message goes through "%s" because a percent sign in a name would otherwise be read as a
    // format.
    qWarning("%s", message.c_str());
#else
    qFatal("%s", message.c_str());
#endif
}

} // namespace

Control::~Control() = default;

void Control::applyProperties(const PropertyTable& table)
{
    for (const auto& property : table)
        if (!applyProperty(property.name, property.value))
            reportUnknownSetting(name_, property.name);
}

bool Control::applyProperty(const std::string& name, const PropertyValue&)
{
    // Accepts "Name" without storing it: the name comes from setName, which the host calls before
    // applying settings.
    return name == "Name";
}

void Control::setUnknownSettingHandler(UnknownSettingHandler handler)
{
    // An empty handler brings back the default reporting.
    unknownSettingHandler() = std::move(handler);
}

} // namespace framework
