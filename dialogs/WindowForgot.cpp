#include "dialogs/WindowForgot.h"

WindowForgot::WindowForgot() = default;

WindowForgot::~WindowForgot() = default;
