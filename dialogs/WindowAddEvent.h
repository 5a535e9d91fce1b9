#pragma once

#include "framework/Window.h"

// The new-event dialog. A movable modal window; its opener shows it and reads nothing back.
class WindowAddEvent final : public framework::Window {
public:
    WindowAddEvent();
    ~WindowAddEvent() override;
};
