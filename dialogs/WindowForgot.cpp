/*
 * Asks for an e-mail address and has the service mail the login details to it. The button's action
 * turns away text that cannot be an address and posts the rest; the answer then arrives at the
 * page handler, or a failed connection at the error handler. Only a reply of 1 closes the dialog
 * from here, so after any other outcome the user can correct the address and try again.
 */
#include "dialogs/WindowForgot.h"

#include "dialogs/DialogForm.h"
#include "dialogs/DialogRequests.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"

using framework::bindWeak;

namespace {

constexpr const char* kEnterAddress = "Please enter your Venmarch registered email address.";
constexpr const char* kInvalidAddress = "Invalid Email address.";
constexpr const char* kSent = "We have sent your login details via email to";
constexpr const char* kNotRegistered = "The email address is invalid or you may have registered with Venmarch with a "
                                       "different Email address. Please try again.";
constexpr const char* kNoConnection = "Error";

} // namespace

WindowForgot::WindowForgot() : ServiceDialog("Forgot Account No./Password?", 386, 168) {}
WindowForgot::~WindowForgot() = default;

void WindowForgot::CreateControls()
{
    // The handlers below are bound to this pointer, which exists only once a shared_ptr owns the
    // window; the constructor is too early for it.
    const auto me = std::static_pointer_cast<WindowForgot>(shared_from_this());

    Label1 = addControl<framework::Label>("Label1",
                                          dialogs::label(20, 10, 346, 20, "FORGOTTEN ACCOUNT NO./PASSWORD?", 12, true));
    Label2 = addControl<framework::Label>("Label2",
                                          dialogs::label(23, 42, 345, 20, "Please enter your registered email address"));
    Label3 = addControl<framework::Label>("Label3", dialogs::label(23, 73, 59, 20, "Email: "));
    Label4 = addControl<framework::Label>(
        "Label4", dialogs::label(23, 128, 345, 20,
                                 "For support, please email us at " + std::string(dialogs::kSupportEmail)));

    BevelButtonGetDetails =
        addControl<framework::BevelButton>("BevelButtonGetDetails", dialogs::bevelButton(287, 72, 81, 22, "Get Details"));
    BevelButtonGetDetails->Action.connect(bindWeak(me, &WindowForgot::BevelButtonGetDetails_Action));

    TextFieldEmail = addControl<framework::TextField>("TextFieldEmail", dialogs::textField(82, 72, 200, 22));

    HTTPSocketEmail = addControl<framework::HTTPSocket>("HTTPSocketEmail", dialogs::plainClient());
    HTTPSocketEmail->PageReceived.connect(bindWeak(me, &WindowForgot::HTTPSocketEmail_PageReceived));
    HTTPSocketEmail->Error.connect(bindWeak(me, &WindowForgot::HTTPSocketEmail_Error));

    addCancelButton(287, 100);
}

void WindowForgot::BevelButtonGetDetails_Action()
{
    // Only the shape of an address is checked here; the service knows which
    // addresses are registered.
    const std::string& email = TextFieldEmail->Text();
    if (email.empty()) {
        framework::MessageBox::Show(kEnterAddress);
        return;
    }
    // Both characters must occur, but their places are not compared: "ann@host" is refused for
    // want of a dot, while "a.b@host" passes.
    if (!framework::Contains(email, "@") || !framework::Contains(email, ".")) {
        framework::MessageBox::Show(kInvalidAddress);
        return;
    }
    // Encoding keeps characters such as "&" in the address from being read as part of the query's
    // syntax.
    HTTPSocketEmail->Post(ServicePaths::webUrl(std::string(ServicePaths::forgotPassword)
                                          + "?forgotEmail=" + plugins::EncodeURLComponent(email)));
}

void WindowForgot::HTTPSocketEmail_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                const std::string& content)
{
    // Trimming comes first, so that a reply of nothing but white space counts as empty and ends
    // here without a message.
    const std::string reply = framework::Trim(content);
    if (reply.empty())
        return;
    // The test for 1 comes before the search for "Error", so a reply that counts as 1 reports
    // success whatever else it holds. The address shown is read from the field before the window
    // closes.
    if (framework::Val(reply) == 1) {
        framework::MessageBox::Show(kSent + framework::EndOfLine() + framework::EndOfLine() + TextFieldEmail->Text());
        Close();
        return;
    }
    // A reply that is neither 1 nor contains "Error" shows nothing and leaves the dialog open.
    if (framework::Contains(reply, "Error"))
        framework::MessageBox::Show(kNotRegistered);
}

// The code is not used: each failure reported here gets the same message, and the dialog stays
// open.
void WindowForgot::HTTPSocketEmail_Error(int)
{
    framework::MessageBox::Show(kNoConnection);
}
