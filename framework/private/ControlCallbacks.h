#pragma once

#include "framework/Control.h"
#include "framework/Properties.h"

#include <QPalette>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QString;

namespace framework::detail {

// Wraps a widget signal handler so that it does nothing once the control is
// released or its window closed: Qt may still deliver a queued signal while
// the widget waits for its deferred deletion.
template <class C, class F>
auto guarded(C* control, F&& handler)
{
    std::weak_ptr<Control> weak = control->weak_from_this();
    return [weak, control, handler = std::forward<F>(handler)](auto&&... args) {
        auto alive = weak.lock();
        if (alive && !control->isGone())
            handler(std::forward<decltype(args)>(args)...);
    };
}

// Settings of the original form designer that have no meaning here (anchoring,
// tab indexes, data binding, focus rings, ...); every kind of control accepts them.
bool isDesignOnlySetting(std::string_view name);

// A caption shown by a Qt button: "&" has no mnemonic meaning in the program's
// captions, so it is doubled for Qt to show it as it is.
QString literalCaption(const std::string& caption);

// Line ends as Qt draws them: CR LF and a lone CR become LF.
QString displayText(const std::string& text);

// A control's own text colour, for the states in which it can be used. The
// disabled state keeps the style's colour, so that a disabled control shows
// that it cannot be used.
void setUsableTextColor(QPalette& palette, QPalette::ColorRole role, Color color);

} // namespace framework::detail
