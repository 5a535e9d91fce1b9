#include "dialogs/WindowAddEvent.h"

WindowAddEvent::WindowAddEvent() = default;

WindowAddEvent::~WindowAddEvent() = default;
