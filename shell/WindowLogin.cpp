/*
 * Gives the login window empty handlers, so calling them changes no state.
 */
#include "shell/WindowLogin.h"

WindowLogin::WindowLogin() = default;
WindowLogin::~WindowLogin() = default;

void WindowLogin::LoginNow() {}
void WindowLogin::Event_Open() {}
void WindowLogin::Event_Close() {}
void WindowLogin::Layout() {}
void WindowLogin::CreateControls() {}
