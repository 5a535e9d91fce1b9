#pragma once

#include "framework/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace framework {
class BevelButton;
class Canvas;
class CheckBox;
class Graphics;
class HTTPSocket;
class InternetHeaders;
class Label;
class TextField;
struct Rect;
}

class StaticTextLink;

// The login window, the application's default window: account number and
// password, the remembered login, the logo and the sign-up and
// forgotten-details links. While it is open it is activeLoginWindow and the
// login command is unavailable. A closed login window is not reused.
class WindowLogin final : public framework::Window {
public:
    WindowLogin();
    ~WindowLogin() override;

    // The account of the accepted login, as typed.
    std::string accountNo;
    // True once a login was accepted; while True LoginNow sends nothing.
    bool loggedIn = false;

    // Checks the fields and sends the login request.
    void LoginNow();

    // Controls, in creation (tab) order.
    std::shared_ptr<framework::Label> StaticTextLogin;
    std::shared_ptr<framework::Label> StaticTextLogin1;
    std::shared_ptr<framework::Label> StaticTextLogin2;
    std::shared_ptr<framework::TextField> TextFieldAcctNo;
    std::shared_ptr<framework::TextField> TextFieldPassword;
    std::shared_ptr<framework::BevelButton> BevelButtonLogin;
    std::shared_ptr<StaticTextLink> StaticTextLinkForgot;
    std::shared_ptr<StaticTextLink> StaticTextLinkRegister;
    std::shared_ptr<framework::Canvas> CanvasLogo;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketLogin;
    std::shared_ptr<framework::Label> StaticTextVersion;
    std::shared_ptr<framework::CheckBox> CheckBoxRemember;

    void Event_Open() override;
    void Event_Close() override;

protected:
    void Layout() override;
    void CreateControls() override;
};
