// Steps 1 and 2 of the form: the account's events, and the chosen event's
// collections and image categories, as the service lists them; what each
// choice enables; and the "New" buttons that open the creation dialogs.

#include "mainwindow/WindowUpload.h"

#include "framework/Application.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "mainwindow/DialogsForMainWindow.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "common/OpenWindows.h"

#include <string>

namespace {

constexpr const char* kPleaseLogin = "Please login by enetering the Venmarch Plinthway Username and Password above.";
// The Change handlers recognise the folder-name rows by comparing the menu's text with this
// constant and the next, so the rows must be added with the same wording.
constexpr const char* kBuildCollectionsRow = "Build Collections from Folder Names";
constexpr const char* kBuildCategoriesRow = "Build Image Categories from Folder Names";

// The trimmed body of a list reply, or "" for one that carries no list: an
// empty or blank body, or an answer other than 200 (the service failing
// leaves the menus as they were).
std::string listReply(int httpStatus, const std::string& content)
{
    if (httpStatus != 200)
        return {};
    return framework::Trim(content);
}

// Needs a real event row to be selected, since the id is read from that row's tag; the caller
// checks for row 1 or higher first. Going through toInt turns the tag, stored as text, into a
// plain number before it enters the URL.
std::string eventIdQuery(const framework::PopupMenu& events)
{
    return plugins::EncodeURLComponent(framework::Str(events.RowTag(events.ListIndex()).toInt()));
}

} // namespace

// Appends only, so the caller clears or sets up the menu first. "12<sep>Run<sp>13<sep>Gala" gives
// the row "Run" tagged 12 and the row "Gala" tagged 13. A record without exactly two fields is
// skipped.
void WindowUpload::fillFromListReply(framework::PopupMenu& menu, const std::string& trimmedReply)
{
    for (const auto& record : framework::Split(trimmedReply, "<sp>")) {
        const auto fields = framework::Split(record, "<sep>");
        if (fields.size() == 2) {
            // The row's text differs from the service's name where that holds an ampersand; the id
            // in the tag is what identifies the row.
            menu.AddRow(framework::ReplaceAll(fields[1], "&", "&&"));
            menu.setRowTag(menu.ListCount() - 1, framework::Variant(fields[0]));
        }
        // Other threads get a turn after each record, so they can meet a menu that is only partly
        // filled.
        framework::Application::YieldToNextThread();
    }
}

// Only a timeout is told to the user; the menu keeps its rows whatever the error.
void WindowUpload::HTTPSocketGetEvents_Error(int code)
{
    if (code == framework::HTTPSocket::ErrorTimedOut)
        framework::MessageBox::Show(ServicePaths::kNoAnswer);
}

void WindowUpload::HTTPSocketGetEvents_PageReceived(const std::string&, int httpStatus,
                                                    const framework::InternetHeaders&, const std::string& content)
{
    const std::string reply = listReply(httpStatus, content);
    if (!reply.empty()) {
        // The old rows go only once a usable list has arrived. The prompt takes row 0, so events
        // start at row 1, which is what PopupMenuEvents_Change tests for.
        PopupMenuEvents->DeleteAllRows();
        PopupMenuEvents->AddRow("Select an Event");
        fillFromListReply(*PopupMenuEvents, reply);
        if (PopupMenuEvents->ListCount() > 0)
            PopupMenuEvents->setListIndex(0);
    }

    // Outside the test above, so the login window's closing hook runs even when the reply carried
    // no list.
    if (parts_.closeLoginWindow)
        parts_.closeLoginWindow();
}

void WindowUpload::HTTPSocketGetCols_PageReceived(const std::string&, int httpStatus,
                                                  const framework::InternetHeaders&, const std::string& content)
{
    const std::string reply = listReply(httpStatus, content);
    if (reply.empty())
        return;
    // Comes before the filling, which only appends: rows set up here keep the lower indexes and
    // the service's rows follow them.
    populateCollections();
    fillFromListReply(*PopupMenuCollection, reply);
    if (PopupMenuCollection->ListCount() > 0)
        PopupMenuCollection->setListIndex(0);
    PopupMenuCollection->setEnabled(true);
    BevelButtonAddNewCol->setEnabled(true);
    StaticTextStep2->setEnabled(true);
}

void WindowUpload::HTTPSocketGetCats_PageReceived(const std::string&, int httpStatus,
                                                  const framework::InternetHeaders&, const std::string& content)
{
    const std::string reply = listReply(httpStatus, content);
    if (reply.empty())
        return;
    populateGroups();
    fillFromListReply(*PopupMenuGroup, reply);
    if (PopupMenuGroup->ListCount() > 0)
        PopupMenuGroup->setListIndex(2);
    PopupMenuGroup->setEnabled(true);
    BevelButtonAddNewGroup->setEnabled(true);
    StaticTextStep2->setEnabled(true);
}

// Reached from a choice in any of the three menus. It only switches controls on, so repeated calls
// change nothing further.
void WindowUpload::enableStepThree()
{
    ListBoxPath->setEnabled(true);
    StaticTextDrag->setEnabled(true);
    BevelButtonImportFiles->setEnabled(true);
    BevelButtonImportFolder->setEnabled(true);
    StaticTextStep3->setEnabled(true);
}

void WindowUpload::applyUploadsWindowRule()
{
    // While jobs run, a list kept across a change of choice could be uploaded
    // into the wrong event; start the new choice with an empty list.
    if (activeFTPUploadWindow && ListBoxPath->ListCount() > 0) {
        ListBoxPath->DeleteAllRows();
        StaticTextDrag->setVisible(true);
    }
}

// The two requests use separate sockets and may be answered in either order; each reply handler
// fills its own menu. Row 0, the prompt, and no selection both take the other branch, which closes
// step 2.
void WindowUpload::PopupMenuEvents_Change()
{
    if (PopupMenuEvents->ListIndex() >= 1) {
        populateCollections();
        populateGroups();
        PopupMenuCollection->setEnabled(true);
        BevelButtonAddNewCol->setEnabled(true);
        enableStepThree();
        const std::string eventId = eventIdQuery(*PopupMenuEvents);
        // With a row tagged 12 the query ends in "?event_id=12". The category menu is not enabled
        // in this branch but by its own reply.
        HTTPSocketGetCols->Post(ServicePaths::webUrl(std::string(ServicePaths::getColGroups) + "?event_id=" + eventId));
        HTTPSocketGetCats->Post(ServicePaths::webUrl(std::string(ServicePaths::getCatGroups) + "?event_id=" + eventId));
        enableUpload();
    } else {
        PopupMenuCollection->setEnabled(false);
        BevelButtonAddNewCol->setEnabled(false);
        StaticTextStep2->setEnabled(false);
        PopupMenuGroup->setEnabled(false);
        BevelButtonAddNewGroup->setEnabled(false);
    }
    // Applies to both branches, so going back to the prompt can empty the image list too.
    applyUploadsWindowRule();
}

void WindowUpload::PopupMenuCollection_Change()
{
    if (PopupMenuCollection->ListIndex() >= 0) {
        enableStepThree();
        applyUploadsWindowRule();
        // Building collections from folder names leaves no category to choose, so that menu and
        // its button are locked.
        if (framework::Equals(PopupMenuCollection->Text(), kBuildCollectionsRow)) {
            BevelButtonAddNewGroup->setEnabled(false);
            PopupMenuGroup->setEnabled(false);
        }
    }
    enableUpload();
}

void WindowUpload::PopupMenuGroup_Change()
{
    if (PopupMenuGroup->ListIndex() >= 0) {
        enableStepThree();
        applyUploadsWindowRule();
        // The reverse case: the collection choice goes back to row 0 and is locked. Choosing
        // another category row unlocks the menu and its button.
        if (framework::Equals(PopupMenuGroup->Text(), kBuildCategoriesRow)) {
            BevelButtonAddNewCol->setEnabled(false);
            PopupMenuCollection->setEnabled(false);
            PopupMenuCollection->setListIndex(0);
        } else {
            BevelButtonAddNewCol->setEnabled(true);
            PopupMenuCollection->setEnabled(true);
        }
    }
    enableUpload();
}

void WindowUpload::PopupMenuCollection_Open()
{
    PopupMenuGroup->setEnabled(PopupMenuEvents->ListIndex() >= 1);
}

void WindowUpload::StaticTextStep2_Open() { StaticTextStep2->setTransparent(true); }
void WindowUpload::StaticTextStep3_Open() { StaticTextStep3->setTransparent(true); }

// The three "New" handlers follow one pattern: without a login the user gets a message and no
// dialog, and a window that has no dialogs part ignores the click.
void WindowUpload::BevelButtonAddNewEvent_Action()
{
    if (!loggedIn) {
        framework::MessageBox::Show(kPleaseLogin);
        return;
    }
    if (parts_.dialogs)
        parts_.dialogs->openNewEvent();
}

void WindowUpload::BevelButtonAddNewCol_Action()
{
    if (!loggedIn) {
        framework::MessageBox::Show(kPleaseLogin);
        return;
    }
    if (parts_.dialogs)
        parts_.dialogs->openNewCollection();
}

void WindowUpload::BevelButtonAddNewGroup_Action()
{
    if (!loggedIn) {
        framework::MessageBox::Show(kPleaseLogin);
        return;
    }
    if (parts_.dialogs)
        parts_.dialogs->openNewCategory();
}
