/*
 * Creates, finds, opens and closes the controls a host owns.
 */
#include "framework/ControlHost.h"

namespace framework {

ControlHost::~ControlHost() = default;

std::shared_ptr<Control> ControlHost::control(const std::string& name) const
{
    // With duplicate names the earliest added control wins.
    for (const auto& c : controls_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

void ControlHost::adopt(const std::shared_ptr<Control>& control, const std::string& name, const PropertyTable& settings)
{
    // The name comes first so that reports can quote it, and attaching precedes the settings so
    // that they reach an existing widget.
    control->setName(name);
    control->setHost(this);
    control->attachToHost(*this);
    control->applyProperties(settings);
    controls_.push_back(control);
}

void ControlHost::openControls()
{
    // Copy: an Open handler may add controls (a container embedding rows).
    auto current = controls_;
    for (const auto& c : current)
        c->raiseOpen();
}

void ControlHost::closeControls()
{
    // Closed controls stay in the list and can still be found by name.
    for (const auto& c : controls_)
        c->closeControl();
}

} // namespace framework
