#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"

#include <functional>
#include <memory>
#include <string>

namespace framework {

class ControlHost;

// The base of every control a window or container holds, visual or not
// (HTTP clients and timers are controls too). A control lives as long as the
// object that owns it holds a reference; its on-screen part, if any, goes away
// when its window closes, after which the control reports isGone() and every
// operation on it does nothing.
class Control : public std::enable_shared_from_this<Control> {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const std::string& Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // Applies a table of design settings, in order. A name this kind of
    // control does not know is a mistake in the table (a mistyped key) and
    // goes to the unknown-setting handler, then the table goes on.
    void applyProperties(const PropertyTable& table);
    // Applies one design setting; returns false for a name this kind of control
    // does not know (design-only settings are accepted and ignored).
    virtual bool applyProperty(const std::string& name, const PropertyValue& value);

    // Hears of each design setting that applyProperties met and no control
    // knew, with a message naming the control and the setting. Without one, a
    // debug build stops at once with that message, so that a mistyped key
    // cannot go unseen, and a release build writes it as a warning and drops
    // the setting. Tests set one that fails the running test.
    using UnknownSettingHandler = std::function<void(const std::string& message)>;
    static void setUnknownSettingHandler(UnknownSettingHandler handler);

    // True once the control's window closed (or the control was closed).
    virtual bool isGone() const { return gone_; }
    // Called by the owner when its window closes: releases whatever the
    // control holds on screen or on the network.
    virtual void closeControl() { gone_ = true; }

    // The window or container that holds the control (may be null).
    ControlHost* host() const { return host_; }
    void setHost(ControlHost* host) { host_ = host; }

    // Raised once after every control of the window exists, before the window's own Open.
    Event<void()> Open;

    // Called by the host when the control is created in it (a visual control
    // makes its widget here), and when the host raises the controls' Open.
    virtual void attachToHost(ControlHost&) {}
    void raiseOpen() { Event_Open(); }

protected:
    // A subclass that handles Open itself overrides this; the default passes
    // the event on to the owner's handler.
    virtual void Event_Open() { Open(); }

    Control() = default;

private:
    std::string name_;
    ControlHost* host_ = nullptr;
    bool gone_ = false;
};

} // namespace framework
