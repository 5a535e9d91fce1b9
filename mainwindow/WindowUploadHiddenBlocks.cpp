// The two blocks the form carries beyond its right edge and never shows: an
// inline login, and an inline creation of events and collections. Only their
// Open handlers run; the rest answers if a block is ever shown.

#include "mainwindow/WindowUpload.h"

#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/DialogsForMainWindow.h"
#include "mainwindow/LaunchForMainWindow.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "common/CanvasRadioButton.h"

#include <string>

namespace {

// The refusal messages in BevelButtonAddEvent_Action and BevelButtonAddCollection_Action spell out
// these same ten characters by hand, so a change here needs the same change in both texts. The
// ampersand is not in the set: names may hold one, and the code below handles it when it builds an
// address or a menu row.
constexpr const char* kForbiddenNameCharacters = ":\\/*?<>\"|^";

// One listed character anywhere is enough: "a/b" is refused for the slash at index 1. An empty
// name yields false, which is why both callers test for emptiness first.
bool holdsForbiddenCharacter(const std::string& name)
{
    return name.find_first_of(kForbiddenNameCharacters) != std::string::npos;
}

// Sets the text only. The Open handlers call this before buildBuffer, so that the buffer is built
// with the caption already in place.
void caption(CanvasRadioButton& button, const char* text)
{
    button.caption = text;
}

} // namespace

// ---- Open handlers -----------------------------------------------------------

void WindowUpload::RadioButtonNewEvent_Open()
{
    caption(*RadioButtonNewEvent, "New Event");
    RadioButtonNewEvent->groupRadioButton(RadioButtonSelectEvent);
    RadioButtonNewEvent->buildBuffer();
}

void WindowUpload::RadioButtonSelectEvent_Open()
{
    caption(*RadioButtonSelectEvent, "Select an existing event");
    RadioButtonSelectEvent->groupRadioButton(RadioButtonNewEvent);
    RadioButtonSelectEvent->buildBuffer();
}

// Three buttons exclude one another here, so each Open handler names the other two. A fourth
// choice would need its own two-way links with all three.
void WindowUpload::RadioButtonNewCollection_Open()
{
    caption(*RadioButtonNewCollection, "New Collection");
    RadioButtonNewCollection->groupRadioButton(RadioButtonSelectCollection);
    RadioButtonNewCollection->groupRadioButton(RadioButtonBuildCollection);
    RadioButtonNewCollection->buildBuffer();
}

void WindowUpload::RadioButtonSelectCollection_Open()
{
    caption(*RadioButtonSelectCollection, "Select an existing collection");
    RadioButtonSelectCollection->groupRadioButton(RadioButtonNewCollection);
    RadioButtonSelectCollection->groupRadioButton(RadioButtonBuildCollection);
    RadioButtonSelectCollection->buildBuffer();
}

void WindowUpload::RadioButtonBuildCollection_Open()
{
    caption(*RadioButtonBuildCollection, "Build Collections from Folder Names");
    RadioButtonBuildCollection->groupRadioButton(RadioButtonNewCollection);
    RadioButtonBuildCollection->groupRadioButton(RadioButtonSelectCollection);
    RadioButtonBuildCollection->buildBuffer();
}

void WindowUpload::StaticTextDrag1_Open() { StaticTextDrag1->setTransparent(true); }
void WindowUpload::StaticTextLogin11_Open() { StaticTextLogin11->setTransparent(true); }
void WindowUpload::StaticTextLogin111_Open() { StaticTextLogin111->setTransparent(true); }
void WindowUpload::StaticTextDrag11_Open() { StaticTextDrag11->setTransparent(true); }
void WindowUpload::StaticTextLogin1112_Open() { StaticTextLogin1112->setTransparent(true); }

// The dialogs part may be absent, in which case a click does nothing.
void WindowUpload::StaticTextLinkForgot_MouseDown()
{
    if (parts_.dialogs)
        parts_.dialogs->openForgotDetails();
}

// ---- Radio buttons -----------------------------------------------------------

void WindowUpload::RadioButtonNewEvent_Action()
{
    PopupMenuEvents->setEnabled(false);
    // With no row selected, BevelButtonAddCollection_Action refuses to create a collection until
    // an event is chosen again.
    PopupMenuEvents->setListIndex(-1);
    TextFieldEventName->setEnabled(true);
    BevelButtonAddEvent->setEnabled(true);
    // Comes last, once the event selection has settled; RadioButtonSelectEvent_Action keeps the
    // same order.
    populateCollections();
}

void WindowUpload::RadioButtonSelectEvent_Action()
{
    PopupMenuEvents->setEnabled(true);
    // Clears the typed name as well as locking the field, so no half-entered event name lingers
    // while an existing event is chosen.
    TextFieldEventName->setText("");
    TextFieldEventName->setEnabled(false);
    BevelButtonAddEvent->setEnabled(false);
    // Row 0 exists only when the menu has rows; with an empty menu the selection is left as it
    // was.
    if (PopupMenuEvents->ListCount() > 0)
        PopupMenuEvents->setListIndex(0);
    populateCollections();
}

void WindowUpload::RadioButtonNewCollection_Action()
{
    PopupMenuCollection->setEnabled(false);
    PopupMenuCollection->setListIndex(-1);
    TextFieldCollectionName->setEnabled(true);
    BevelButtonAddCollection->setEnabled(true);
}

void WindowUpload::RadioButtonSelectCollection_Action()
{
    PopupMenuCollection->setEnabled(true);
    TextFieldCollectionName->setText("");
    TextFieldCollectionName->setEnabled(false);
    BevelButtonAddCollection->setEnabled(false);
    if (PopupMenuCollection->ListCount() > 0)
        PopupMenuCollection->setListIndex(0);
}

// Neither a typed name nor a picked row applies in this mode, so both inputs are emptied and
// locked. Of the three collection choices, this is the one whose handler calls enableUpload
// itself.
void WindowUpload::RadioButtonBuildCollection_Action()
{
    PopupMenuCollection->setEnabled(false);
    TextFieldCollectionName->setText("");
    TextFieldCollectionName->setEnabled(false);
    BevelButtonAddCollection->setEnabled(false);
    PopupMenuCollection->setListIndex(-1);
    enableUpload();
}

// ---- Inline login ------------------------------------------------------------

void WindowUpload::BevelButtonLogin_Action()
{
    // loggedIn turns true in HTTPSocketLogin_PageReceived, once the server has accepted the
    // account.
    if (loggedIn) {
        framework::MessageBox::Show("It seems you have already logged in.");
        return;
    }
    const std::string account = TextFieldAcctNo->Text();
    const std::string password = TextFieldPassword->Text();
    // Trimming serves the test alone: a field of nothing but blanks is refused, while an accepted
    // value is sent exactly as typed, including blanks at either end.
    if (framework::Trim(account).empty()) {
        framework::MessageBox::Show("Please enter the Venmarch Plinthway username/account number.");
        return;
    }
    if (framework::Trim(password).empty()) {
        framework::MessageBox::Show("Please enter the Venmarch Plinthway password.");
        return;
    }
    // This address carries the password: it goes to the client and nowhere else.
    HTTPSocketLogin->Post(ServicePaths::webUrl(std::string(ServicePaths::photographerAjax)
                                             + "?flag=login_check&login_username="
                                             + plugins::EncodeURLComponent(account)
                                             + "&login_password=" + plugins::EncodeURLComponent(password)));
}

// The outcome is judged from the body alone; the status number and headers are ignored. An empty
// body, or one that matches none of the three cases, changes nothing and shows nothing.
void WindowUpload::HTTPSocketLogin_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                const std::string& content)
{
    if (content.empty())
        return;
    const std::string reply = framework::Trim(content);
    // The whole trimmed reply is compared with this text, so the spelling has to stay exactly as
    // it is here for the refusal to be recognised.
    if (framework::Equals(reply, "Please enter correct usename and password")) {
        loggedIn = false;
        framework::MessageBox::Show(reply);
    } else if (framework::Val(reply) == 1) {
        loggedIn = true;
        // Keeps the accepted account, which BevelButtonAddEvent_Action later puts back into the
        // field if the text there has changed.
        accountNo = TextFieldAcctNo->Text();
        framework::MessageBox::Show("Login successful.");
        // The events are requested only after a successful login, and their reply arrives at a
        // separate socket.
        HTTPSocketGetEvents->Post(ServicePaths::webUrl(std::string(ServicePaths::getEvents) + "?acct_no="
                                                     + plugins::EncodeURLComponent(TextFieldAcctNo->Text())));
    } else if (framework::Contains(reply, "expire")) {
        loggedIn = false;
        framework::MessageBox::Show(reply);
        Close();
    }
}

// ---- Inline creation of events and collections --------------------------------

void WindowUpload::BevelButtonAddEvent_Action()
{
    const std::string name = TextFieldEventName->Text();
    if (name.empty()) {
        framework::MessageBox::Show("Please enter the Name of the Event.");
        return;
    }
    if (holdsForbiddenCharacter(name)) {
        framework::MessageBox::Show("You cannot have the characters * : \\ / ? \" | < > ^ in the Event Name. Please "
                                    "correct this and try again.");
        return;
    }
    // After a login the remembered account wins over the field: with accountNo "1001" and "1002"
    // typed, the field goes back to "1001" and the request carries that. Before a login accountNo
    // may be empty, and the field is used as it stands.
    if (!accountNo.empty() && TextFieldAcctNo->Text() != accountNo)
        TextFieldAcctNo->setText(accountNo);
    // The name is encoded because a raw ampersand, as in "Tom & Ann", would end the event_name
    // parameter early.
    HTTPSocketAddEvent->Post(ServicePaths::webUrl(std::string(ServicePaths::createNewEvent) + "?account="
                                                + plugins::EncodeURLComponent(TextFieldAcctNo->Text())
                                                + "&event_name=" + plugins::EncodeURLComponent(name)));
}

void WindowUpload::HTTPSocketAddEvent_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (reply.empty())
        return;
    // Only a positive id is a created event.
    const std::int32_t id = framework::ValInt32(reply);
    // The text test also catches a reply that holds a number along with the word Error. On failure
    // the typed name and the buttons stay as they are, ready for another try.
    if (framework::Contains(reply, "Error") || id <= 0) {
        framework::MessageBox::Show("Error creating New Event.");
        return;
    }

    // The row text can differ from the typed name: "Tom & Ann" is stored as "Tom && Ann". Code
    // that compares rows with names must allow for the doubling.
    PopupMenuEvents->AddRow(framework::ReplaceAll(TextFieldEventName->Text(), "&", "&&"));
    // The new row is the last one, so its index is the count minus one. The tag holds the event id
    // that BevelButtonAddCollection_Action reads back, so any row in this menu needs its id as
    // tag.
    PopupMenuEvents->setRowTag(PopupMenuEvents->ListCount() - 1, framework::Variant(static_cast<int>(id)));
    TextFieldEventName->setText("");
    TextFieldEventName->setEnabled(false);
    BevelButtonAddEvent->setEnabled(false);
    // From here the controls are brought to the state RadioButtonSelectEvent_Action gives them,
    // except that the new event is selected instead of row 0. Each button's buffer is rebuilt
    // after its Value changes.
    RadioButtonNewEvent->Value = false;
    RadioButtonNewEvent->buildBuffer();
    RadioButtonSelectEvent->Value = true;
    RadioButtonSelectEvent->buildBuffer();
    PopupMenuEvents->setEnabled(true);
    PopupMenuEvents->setListIndex(PopupMenuEvents->ListCount() - 1);
}

void WindowUpload::BevelButtonAddCollection_Action()
{
    const std::string name = TextFieldCollectionName->Text();
    // The first matching test decides the message, and a null pointer at the end means the request
    // may go out. Name faults are reported before a missing event, and an empty menu before a
    // missing selection, so the user hears the more basic reason first.
    const char* refusal = nullptr;
    if (name.empty())
        refusal = "Please enter the Name of the Collection.";
    else if (framework::Equals(name, "All Images"))
        refusal = "All Images is a reserved collection in Plinthway. Please change the collection Name and try again.";
    else if (framework::Equals(name, "Favourites"))
        refusal = "Favourites is a reserved collection in Plinthway. Please change the collection Name and try again.";
    else if (holdsForbiddenCharacter(name))
        refusal = "You cannot have the characters * : \\ / ? \" | < > ^ in the Collection Name. Please correct this "
                  "and try again.";
    else if (PopupMenuEvents->ListCount() == 0)
        refusal = "Please create an Event first for which you wish to Add a New Collection.";
    else if (PopupMenuEvents->ListIndex() == -1)
        refusal = "Please select the Event you want to create the new collection for.";
    if (refusal) {
        framework::MessageBox::Show(refusal);
        return;
    }

    // The refusals above guarantee a selected row, so RowTag is never asked for index -1.
    const int eventId = PopupMenuEvents->RowTag(PopupMenuEvents->ListIndex()).toInt();
    HTTPSocketAddCol->Post(ServicePaths::webUrl(std::string(ServicePaths::createNewCol) + "?col_name="
                                              + plugins::EncodeURLComponent(name) + "&event_id="
                                              + plugins::EncodeURLComponent(framework::Str(eventId))));
}

// Unlike the event reply, this one is not checked for an id or an error text: it is trimmed and
// handed to the launch part, which has to interpret it. Without that part, or with an empty body,
// the reply is dropped.
void WindowUpload::HTTPSocketAddCol_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                 const std::string& content)
{
    if (!content.empty() && parts_.launch)
        parts_.launch->AddCollectionUpload(framework::Trim(content));
}
