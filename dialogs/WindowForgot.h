#pragma once

#include "framework/Window.h"

// The forgotten-details dialog. A movable modal window; its opener shows it and reads nothing back.
class WindowForgot final : public framework::Window {
public:
    WindowForgot();
    ~WindowForgot() override;
};
