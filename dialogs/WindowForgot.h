#pragma once

#include "dialogs/ServiceDialog.h"

#include <memory>
#include <string>

namespace framework {
class BevelButton;
class HTTPSocket;
class InternetHeaders;
class Label;
class TextField;
}

// The forgotten-details dialog: the photographer gives the e-mail address
// registered with the account and the service mails the login details there.
// Opened by the login window's link, a new one on every click; it reads and
// writes no other window and keeps nothing once closed.
class WindowForgot final : public ServiceDialog {
public:
    WindowForgot();
    ~WindowForgot() override;

    // Controls, in creation (tab) order; BevelButtonCancel comes last.
    std::shared_ptr<framework::Label> Label1;
    std::shared_ptr<framework::Label> Label2;
    std::shared_ptr<framework::Label> Label3;
    std::shared_ptr<framework::Label> Label4;
    std::shared_ptr<framework::BevelButton> BevelButtonGetDetails;
    std::shared_ptr<framework::TextField> TextFieldEmail;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketEmail;

    void BevelButtonGetDetails_Action();
    void HTTPSocketEmail_PageReceived(const std::string& url, int httpStatus, const framework::InternetHeaders& headers,
                                      const std::string& content);
    void HTTPSocketEmail_Error(int code);

protected:
    void CreateControls() override;
};
