#include "dialogs/WindowAddEvent.h"

#include "dialogs/CatalogueNameRules.h"
#include "dialogs/CreationReply.h"
#include "dialogs/DialogForm.h"
#include "dialogs/DialogRequests.h"
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "shell/OpenWindows.h"
#include "shell/StaticTextLink.h"

using framework::bindWeak;

namespace {

const CatalogueNameRules& eventNameRules()
{
    static const CatalogueNameRules rules{
        "Please enter the Name of the Event.",
        {},
        "You cannot have the characters * : \\ / ? \" | < > ^ in the Event Name. Please correct this and try again.",
    };
    return rules;
}

constexpr const char* kCreationFailed = "Error creating New Event.";

} // namespace

WindowAddEvent::WindowAddEvent() = default;
WindowAddEvent::~WindowAddEvent() = default;

void WindowAddEvent::Layout()
{
    applyWindowProperties(dialogs::dialogWindow("Add A New Event", 386, 174));
}

void WindowAddEvent::CreateControls()
{
    CreateControls0();
}

void WindowAddEvent::CreateControls0()
{
    const auto me = std::static_pointer_cast<WindowAddEvent>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(36, 31, 82, 20, "Event Name:  "));

    BevelButtonAddEvent =
        addControl<framework::BevelButton>("BevelButtonAddEvent", dialogs::bevelButton(270, 126, 81, 22, "Add"));
    BevelButtonAddEvent->Action.connect(bindWeak(me, &WindowAddEvent::BevelButtonAddEvent_Action));

    TextFieldEventName = addControl<framework::TextField>("TextFieldEventName", dialogs::textField(129, 29, 222, 22));

    HTTPSocketAddEvent = addControl<framework::HTTPSocket>("HTTPSocketAddEvent", dialogs::plainClient());
    HTTPSocketAddEvent->PageReceived.connect(bindWeak(me, &WindowAddEvent::HTTPSocketAddEvent_PageReceived));

    BevelButtonCancel =
        addControl<framework::BevelButton>("BevelButtonCancel", dialogs::bevelButton(36, 126, 81, 22, "Cancel"));
    BevelButtonCancel->Action.connect(bindWeak(me, &WindowAddEvent::BevelButtonCancel_Action));

    CheckBoxTempEvent = addControl<framework::CheckBox>(
        "CheckBoxTempEvent", dialogs::checkBox(36, 75, 160, 20, "This is a temporary event."));

    // Wider than the room the window leaves it; its short text still shows whole.
    StaticTextLinkLeanMoreTempEvents =
        addControl<StaticTextLink>("StaticTextLinkLeanMoreTempEvents", dialogs::link(200, 76, 253, 20, "Learn more"));
    StaticTextLinkLeanMoreTempEvents->Open.connect(bindWeak(me, &WindowAddEvent::StaticTextLinkLeanMoreTempEvents_Open));
}

void WindowAddEvent::Event_Open()
{
    dialogs::placeAboveCentre(*this);
}

void WindowAddEvent::StaticTextLinkLeanMoreTempEvents_Open()
{
    StaticTextLinkLeanMoreTempEvents->url = dialogs::webUrl(dialogs::kTemporaryEventsHelp);
}

void WindowAddEvent::BevelButtonAddEvent_Action()
{
    const std::string& name = TextFieldEventName->Text();
    if (const auto refusal = eventNameRules().refusal(name)) {
        framework::MessageBox::Show(*refusal);
        return;
    }
    const auto window = activeUploadWindow;
    if (!window || window->accountNo.empty())
        return;
    HTTPSocketAddEvent->Post(dialogs::webUrl(std::string(dialogs::kCreateNewEventDashboard)
                                             + "?account=" + framework::EncodeURLComponent(window->accountNo)
                                             + "&event_name=" + framework::EncodeURLComponent(name)
                                             + "&tempCol=" + (CheckBoxTempEvent->Value() ? "1" : "0")));
}

void WindowAddEvent::HTTPSocketAddEvent_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                     const std::string& content)
{
    const auto reply = CreationReply::read(content);
    if (reply.kind == CreationReply::Kind::Blank)
        return;
    if (reply.kind == CreationReply::Kind::Failed) {
        framework::MessageBox::Show(kCreationFailed);
        return;
    }
    const auto window = activeUploadWindow;
    if (!window)
        return;

    // The row shows the name as it reads now; choosing it makes the main
    // window fetch the new event's collections and image categories.
    auto& events = *window->PopupMenuEvents;
    events.AddRow(framework::ReplaceAll(TextFieldEventName->Text(), "&", "&&"));
    events.setRowTag(events.ListCount() - 1, framework::Variant(reply.id));
    events.setEnabled(true);
    events.setListIndex(events.ListCount() - 1);
    Close();
}

void WindowAddEvent::BevelButtonCancel_Action()
{
    Close();
}
