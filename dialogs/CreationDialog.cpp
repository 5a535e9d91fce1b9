/*
 * Carries a creation from the typed name to a chosen menu row. A derived dialog calls refuses,
 * then requestInChosenEvent, and passes the reply to fileCreation when its socket has received it.
 * The dialog stores nothing about the request in between, so the name is handed in again for the
 * new row and the main window is looked up afresh.
 */
#include "dialogs/CreationDialog.h"

#include "dialogs/ChosenEvent.h"
#include "dialogs/CreationReply.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "framework/HTTPSocket.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"

#include <utility>

// The base class is built before form_, so it takes the title and size while form is still whole;
// the move happens afterwards.
CreationDialog::CreationDialog(Form form)
    : ServiceDialog(form.title, form.width, form.height), form_(std::move(form))
{
}

CreationDialog::~CreationDialog() = default;

bool CreationDialog::refuses(const std::string& name) const
{
    const auto refusal = form_.rules.refusal(name);
    if (refusal)
        framework::MessageBox::Show(*refusal);
    return refusal.has_value();
}

void CreationDialog::requestInChosenEvent(framework::HTTPSocket& client, std::string_view path,
                                          const std::string& name, const std::string& noEvents,
                                          const std::string& noEventChosen)
{
    const auto window = activeUploadWindow;
    if (!window)
        return;
    const auto event = ChosenEvent::in(*window);
    switch (event.kind) {
    case ChosenEvent::Kind::NoEvents:
        framework::MessageBox::Show(noEvents);
        Close();
        return;
    case ChosenEvent::Kind::NoSelection:
        framework::MessageBox::Show(noEventChosen);
        Close();
        return;
    case ChosenEvent::Kind::Chosen:
        break;
    }
    // The service names an image category's parameter as it does a collection's.
    client.Post(ServicePaths::webUrl(std::string(path) + "?col_name=" + plugins::EncodeURLComponent(name)
                                + "&event_id=" + plugins::EncodeURLComponent(framework::Str(event.id))));
}

void CreationDialog::fileCreation(const std::string& content, const std::string& name)
{
    const auto reply = CreationReply::read(content);
    // A blank reply leaves the dialog open without a message; a failed one shows the form's
    // message and also leaves it open, so the name can be sent again.
    if (reply.kind == CreationReply::Kind::Blank)
        return;
    if (reply.kind == CreationReply::Kind::Failed) {
        framework::MessageBox::Show(form_.creationFailed);
        return;
    }
    const auto window = activeUploadWindow;
    if (!window)
        return;

    auto& menu = *((*window).*form_.menu);
    // Each ampersand is doubled in the row's text: "Food & Drink" is added as "Food && Drink".
    menu.AddRow(framework::ReplaceAll(name, "&", "&&"));
    // Rows count from 0, so with three rows before the addition the new one is row 3 of four. Its
    // tag carries the service's id, which is how ChosenEvent::in later finds the id of a chosen
    // event.
    menu.setRowTag(menu.ListCount() - 1, framework::Variant(reply.id));
    beforeChoosing(*window);
    menu.setEnabled(true);
    menu.setListIndex(menu.ListCount() - 1);
    Close();
}

void CreationDialog::beforeChoosing(WindowUpload&) {}
