#pragma once

#include "framework/Window.h"

// The new-collection dialog. A movable modal window; its opener shows it and reads nothing back.
class WindowAddCollection final : public framework::Window {
public:
    WindowAddCollection();
    ~WindowAddCollection() override;
};
