#include "dialogs/WindowAddCollection.h"

#include "dialogs/CatalogueNameRules.h"
#include "dialogs/ChosenEvent.h"
#include "dialogs/CreationReply.h"
#include "dialogs/DialogForm.h"
#include "dialogs/DialogRequests.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "shell/CanvasRadioButton.h"
#include "shell/OpenWindows.h"

using framework::bindWeak;

namespace {

const CatalogueNameRules& collectionNameRules()
{
    static const CatalogueNameRules rules{
        "Please enter the Name of the Collection.",
        {
            {"All Images", "All Images is a reserved collection in Plinthway. Please change the collection Name and "
                           "try again."},
            {"Favourites", "Favourites is a reserved collection in Plinthway. Please change the collection Name and "
                           "try again."},
        },
        "You cannot have the characters * : \\ / ? \" | < > ^ in the Collection Name. Please correct this and try "
        "again.",
    };
    return rules;
}

constexpr const char* kNoEvents = "Please create an Event first for which you wish to Add a New Collection.";
constexpr const char* kNoEventChosen = "Please select the Event you want to create the new collection for.";
constexpr const char* kCreationFailed = "Error creating New Collection.";

} // namespace

WindowAddCollection::WindowAddCollection() = default;
WindowAddCollection::~WindowAddCollection() = default;

void WindowAddCollection::Layout()
{
    applyWindowProperties(dialogs::dialogWindow("Add A New Collection", 386, 191));
}

void WindowAddCollection::CreateControls()
{
    CreateControls0();
}

void WindowAddCollection::CreateControls0()
{
    const auto me = std::static_pointer_cast<WindowAddCollection>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(37, 59, 97, 20, "Collection Name:  "));

    BevelButtonAddCollection =
        addControl<framework::BevelButton>("BevelButtonAddCollection", dialogs::bevelButton(257, 112, 93, 22, "Add"));
    BevelButtonAddCollection->Action.connect(bindWeak(me, &WindowAddCollection::BevelButtonAddCollection_Action));

    TextFieldCollectionName =
        addControl<framework::TextField>("TextFieldCollectionName", dialogs::textField(139, 57, 211, 22));

    HTTPSocketAddCol = addControl<framework::HTTPSocket>("HTTPSocketAddCol", dialogs::plainClient());
    HTTPSocketAddCol->PageReceived.connect(bindWeak(me, &WindowAddCollection::HTTPSocketAddCol_PageReceived));

    BevelButtonCancel =
        addControl<framework::BevelButton>("BevelButtonCancel", dialogs::bevelButton(37, 112, 81, 22, "Cancel"));
    BevelButtonCancel->Action.connect(bindWeak(me, &WindowAddCollection::BevelButtonCancel_Action));
}

void WindowAddCollection::Event_Open()
{
    dialogs::placeAboveCentre(*this);
}

void WindowAddCollection::BevelButtonAddCollection_Action()
{
    const std::string& name = TextFieldCollectionName->Text();
    if (const auto refusal = collectionNameRules().refusal(name)) {
        framework::MessageBox::Show(*refusal);
        return;
    }
    const auto window = activeUploadWindow;
    if (!window)
        return;
    const auto event = ChosenEvent::in(*window);
    switch (event.kind) {
    case ChosenEvent::Kind::NoEvents:
        framework::MessageBox::Show(kNoEvents);
        Close();
        return;
    case ChosenEvent::Kind::NoSelection:
        framework::MessageBox::Show(kNoEventChosen);
        Close();
        return;
    case ChosenEvent::Kind::Chosen:
        break;
    }
    HTTPSocketAddCol->Post(dialogs::webUrl(std::string(dialogs::kCreateNewCol)
                                           + "?col_name=" + framework::EncodeURLComponent(name)
                                           + "&event_id=" + framework::EncodeURLComponent(framework::Str(event.id))));
}

void WindowAddCollection::HTTPSocketAddCol_PageReceived(const std::string&, int, const framework::InternetHeaders&,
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

    auto& collections = *window->PopupMenuCollection;
    collections.AddRow(framework::ReplaceAll(TextFieldCollectionName->Text(), "&", "&&"));
    collections.setRowTag(collections.ListCount() - 1, framework::Variant(reply.id));

    // A chosen collection means the uploads go into it, not into collections
    // built from folder names. The buttons are only redrawn: their Action
    // handlers would reset the menus.
    window->RadioButtonBuildCollection->Value = false;
    window->RadioButtonBuildCollection->buildBuffer();
    window->RadioButtonSelectCollection->Value = true;
    window->RadioButtonSelectCollection->buildBuffer();

    collections.setEnabled(true);
    collections.setListIndex(collections.ListCount() - 1);
    Close();
}

void WindowAddCollection::BevelButtonCancel_Action()
{
    Close();
}
