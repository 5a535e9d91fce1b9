#pragma once

#include "framework/Control.h"
#include "framework/Properties.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace framework {

// What holds controls: a window or a container control. Controls are created
// from a name and a table of design settings, in creation order (which is also
// the keyboard tab order), and live as long as the host holds them.
class ControlHost {
public:
    ControlHost() = default;
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;
    virtual ~ControlHost();

    // Creates a control of kind T named `name`, places it in this host and
    // applies its text size (when given, before the table, as the form does)
    // and then its design settings.
    template <class T>
    std::shared_ptr<T> addControl(const std::string& name, const PropertyTable& settings = {})
    {
        auto control = std::make_shared<T>();
        adopt(control, name, settings);
        return control;
    }

    // Takes a control that was placed into this host at run time (a container
    // embedded into a window), so that it closes with the host.
    void adoptEmbedded(const std::shared_ptr<Control>& control) { controls_.push_back(control); }

    // The control of that name, or null.
    std::shared_ptr<Control> control(const std::string& name) const;
    const std::vector<std::shared_ptr<Control>>& controls() const { return controls_; }

    // The on-screen widget that visual controls of this host are children of.
    virtual QWidget* hostWidget() const = 0;
    // Whether the host is still on screen (a closed window's host is gone).
    virtual bool hostIsGone() const = 0;

protected:
    // Raises every control's Open, in creation order.
    void openControls();
    // Releases every control's screen and network resources.
    void closeControls();

private:
    void adopt(const std::shared_ptr<Control>& control, const std::string& name, const PropertyTable& settings);

    std::vector<std::shared_ptr<Control>> controls_;
};

} // namespace framework
