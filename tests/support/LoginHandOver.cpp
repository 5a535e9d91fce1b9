#include "support/LoginHandOver.h"

#include "framework/CheckBox.h"
#include "framework/InternetHeaders.h"
#include "framework/TextField.h"
#include "framework/Window.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "app/WindowLogin.h"

namespace testsupport {

std::shared_ptr<WindowUpload> acceptLogin(const std::string& account, const std::string& reply)
{
    auto login = activeLoginWindow ? activeLoginWindow : framework::Window::create<WindowLogin>();
    login->TextFieldAcctNo->setText(account);
    login->TextFieldPassword->setText("secret");
    login->CheckBoxRemember->setValue(false);
    // The reply as the login client delivers it; the request itself is the
    // login tests' business.
    login->HTTPSocketLogin_PageReceived({}, 200, framework::InternetHeaders(), reply);
    return login->loggedIn ? activeUploadWindow : nullptr;
}

} // namespace testsupport
