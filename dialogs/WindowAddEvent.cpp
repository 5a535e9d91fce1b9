/*
 * Builds the new-event dialog, sends the creation request and hands on the reply. The Add action
 * tests the typed name, needs an account number from the upload window and posts both together
 * with the temporary flag. When a page comes back, its content and the name then in the text field
 * go to fileCreation. CreateControls makes the controls and connects the handlers through
 * bindWeak, so it has to run before any of them can use a control.
 */
#include "dialogs/WindowAddEvent.h"

#include "dialogs/DialogForm.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/StaticTextLink.h"

using framework::bindWeak;

namespace {

// The menu is given as a pointer to member, so the form can be built before any WindowUpload is at
// hand.
CreationDialog::Form eventForm()
{
    return {
        "Add A New Event",
        386,
        174,
        {
            "Please enter the Name of the Event.",
            {},
            "You cannot have the characters * : \\ / ? \" | < > ^ in the Event Name. Please correct this and try "
            "again.",
        },
        "Error creating New Event.",
        &WindowUpload::PopupMenuEvents,
    };
}

} // namespace

WindowAddEvent::WindowAddEvent() : CreationDialog(eventForm()) {}
WindowAddEvent::~WindowAddEvent() = default;

void WindowAddEvent::CreateControls()
{
    // shared_from_this works only once a shared_ptr owns the window, so this code cannot move into
    // the constructor.
    const auto me = std::static_pointer_cast<WindowAddEvent>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(36, 31, 82, 20, "Event Name:  "));

    BevelButtonAddEvent =
        addControl<framework::BevelButton>("BevelButtonAddEvent", dialogs::bevelButton(270, 126, 81, 22, "Add"));
    BevelButtonAddEvent->Action.connect(bindWeak(me, &WindowAddEvent::BevelButtonAddEvent_Action));

    TextFieldEventName = addControl<framework::TextField>("TextFieldEventName", dialogs::textField(129, 29, 222, 22));

    HTTPSocketAddEvent = addControl<framework::HTTPSocket>("HTTPSocketAddEvent", dialogs::plainClient());
    // A creation sent twice creates twice.
    HTTPSocketAddEvent->setResendOnStaleConnection(false);
    HTTPSocketAddEvent->PageReceived.connect(bindWeak(me, &WindowAddEvent::HTTPSocketAddEvent_PageReceived));

    addCancelButton(36, 126);

    CheckBoxTempEvent = addControl<framework::CheckBox>(
        "CheckBoxTempEvent", dialogs::checkBox(36, 75, 160, 20, "This is a temporary event."));

    // Wider than the room the window leaves it; its short text still shows whole.
    StaticTextLinkLeanMoreTempEvents =
        addControl<StaticTextLink>("StaticTextLinkLeanMoreTempEvents", dialogs::link(200, 76, 253, 20, "Learn more"));
    StaticTextLinkLeanMoreTempEvents->Open.connect(bindWeak(me, &WindowAddEvent::StaticTextLinkLeanMoreTempEvents_Open));
}

void WindowAddEvent::StaticTextLinkLeanMoreTempEvents_Open()
{
    StaticTextLinkLeanMoreTempEvents->url = ServicePaths::webUrl(ServicePaths::temporaryEventsHelp);
}

void WindowAddEvent::BevelButtonAddEvent_Action()
{
    const std::string& name = TextFieldEventName->Text();
    if (refuses(name))
        return;
    // The pointer is copied once, so that the test and the request below use the same window.
    // Without a window or an account number the action ends with no request and no message.
    const auto window = activeUploadWindow;
    if (!window || window->accountNo.empty())
        return;
    // The values travel in the query, so they are encoded: a bare "&" in a name like "A & B" would
    // begin another parameter. A ticked box sends tempCol=1, an unticked one tempCol=0.
    HTTPSocketAddEvent->Post(ServicePaths::webUrl(std::string(ServicePaths::createNewEventDashboard)
                                             + "?account=" + plugins::EncodeURLComponent(window->accountNo)
                                             + "&event_name=" + plugins::EncodeURLComponent(name)
                                             + "&tempCol=" + (CheckBoxTempEvent->Value() ? "1" : "0")));
}

void WindowAddEvent::HTTPSocketAddEvent_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                     const std::string& content)
{
    // Choosing the new row makes the main window fetch the new event's
    // collections and image categories.
    fileCreation(content, TextFieldEventName->Text());
}
