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

    // Handlers, named after their control and event.
    void StaticTextLogin_Open();
    void StaticTextLogin1_Open();
    void StaticTextLogin2_Open();
    bool TextFieldPassword_KeyDown(const std::string& key);
    void BevelButtonLogin_Action();
    void StaticTextLinkForgot_MouseDown();
    void StaticTextLinkRegister_Open();
    void CanvasLogo_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas);
    bool CanvasLogo_MouseDown(int x, int y);
    void CanvasLogo_MouseExit(int x, int y);
    void CanvasLogo_MouseEnter(int x, int y);
    void HTTPSocketLogin_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                      const std::string& content);
    void HTTPSocketLogin_Error(int code);
    void StaticTextVersion_Open();

    void Event_Open() override;
    void Event_Close() override;

protected:
    void Layout() override;
    void CreateControls() override;

private:
    // The accepted login: the main window takes over and this window closes.
    void handOver();
};
