#pragma once

#include "framework/Window.h"

// The new-image-category dialog. A movable modal window; its opener shows it and reads nothing back.
class WindowAddCategory final : public framework::Window {
public:
    WindowAddCategory();
    ~WindowAddCategory() override;
};
