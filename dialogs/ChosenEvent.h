#pragma once

#include <cstdint>

class WindowUpload;

// The event that the main window's event menu has chosen, for the dialogs
// that create something inside it. The menu's prompt row "Select an Event"
// carries no id and reads as event 0; the service refuses that one.
struct ChosenEvent final {
    enum class Kind { NoEvents, NoSelection, Chosen };

    Kind kind = Kind::NoEvents;
    std::int32_t id = 0;  // set when Chosen

    static ChosenEvent in(const WindowUpload& window);
};
