/*
 * Creates a collection inside the chosen event, using the base class for the name check, the
 * request and the filing of the reply. What it adds is its own texts, menu and controls, and a
 * step between adding the row and choosing it that switches the main window's radio buttons to the
 * selected collection. The name is taken from the text field when Add is pressed and again when
 * the reply comes in.
 */
#include "dialogs/WindowAddCollection.h"

#include "dialogs/DialogForm.h"
#include "common/ServicePaths.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "common/CanvasRadioButton.h"

using framework::bindWeak;

namespace {

// The braces follow the field order of Form and, inside it, of CatalogueNameRules: the empty-name
// message, the reserved names with their messages, then the forbidden-character message. "all
// images" is refused because letter case is ignored, but "All Images 2024" passes because the
// whole text is compared.
CreationDialog::Form collectionForm()
{
    return {
        "Add A New Collection",
        386,
        191,
        {
            "Please enter the Name of the Collection.",
            {
                {"All Images", "All Images is a reserved collection in Plinthway. Please change the collection Name "
                               "and try again."},
                {"Favourites", "Favourites is a reserved collection in Plinthway. Please change the collection Name "
                               "and try again."},
            },
            "You cannot have the characters * : \\ / ? \" | < > ^ in the Collection Name. Please correct this and "
            "try again.",
        },
        "Error creating New Collection.",
        &WindowUpload::PopupMenuCollection,
    };
}

// requestInChosenEvent picks between these two: no rows in the event menu gives the first, rows
// without a selection the second.
constexpr const char* kNoEvents = "Please create an Event first for which you wish to Add a New Collection.";
constexpr const char* kNoEventChosen = "Please select the Event you want to create the new collection for.";

} // namespace

WindowAddCollection::WindowAddCollection() : CreationDialog(collectionForm()) {}
WindowAddCollection::~WindowAddCollection() = default;

void WindowAddCollection::CreateControls()
{
    // The handlers below are bound through this shared pointer. A strong reference kept in a
    // control's handler would form a cycle, since the dialog itself holds its controls.
    const auto me = std::static_pointer_cast<WindowAddCollection>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(37, 59, 97, 20, "Collection Name:  "));

    // The Add button is created before the name field here, and Cancel comes last, after the
    // socket. Moving these calls changes the creation order, which is also the tab order.
    BevelButtonAddCollection =
        addControl<framework::BevelButton>("BevelButtonAddCollection", dialogs::bevelButton(257, 112, 93, 22, "Add"));
    BevelButtonAddCollection->Action.connect(bindWeak(me, &WindowAddCollection::BevelButtonAddCollection_Action));

    TextFieldCollectionName =
        addControl<framework::TextField>("TextFieldCollectionName", dialogs::textField(139, 57, 211, 22));

    HTTPSocketAddCol = addControl<framework::HTTPSocket>("HTTPSocketAddCol", dialogs::plainClient());
    // A creation sent twice creates twice.
    HTTPSocketAddCol->setResendOnStaleConnection(false);
    HTTPSocketAddCol->PageReceived.connect(bindWeak(me, &WindowAddCollection::HTTPSocketAddCol_PageReceived));

    addCancelButton(37, 112);
}

void WindowAddCollection::BevelButtonAddCollection_Action()
{
    // The name is checked exactly as typed, without trimming, and the same text goes into the
    // request, where it is encoded for the URL.
    const std::string& name = TextFieldCollectionName->Text();
    if (!refuses(name))
        requestInChosenEvent(*HTTPSocketAddCol, ServicePaths::createNewCol, name, kNoEvents, kNoEventChosen);
}

// The url, status and headers go unused. A body of "0" or "12a" is a failure, as the reply must be
// a positive decimal id and nothing else.
void WindowAddCollection::HTTPSocketAddCol_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                        const std::string& content)
{
    fileCreation(content, TextFieldCollectionName->Text());
}

// fileCreation calls this when the new row already has its id but the menu has not yet been
// enabled or its row chosen, so the buttons are right by the time the selection changes.
void WindowAddCollection::beforeChoosing(WindowUpload& window)
{
    // A chosen collection means the uploads go into it, not into collections
    // built from folder names. The buttons are only redrawn: their Action
    // handlers would reset the menus.
    window.RadioButtonBuildCollection->Value = false;
    // The redraw follows the change of Value so that the button is drawn in its new state; the
    // same order holds for the other button.
    window.RadioButtonBuildCollection->buildBuffer();
    window.RadioButtonSelectCollection->Value = true;
    window.RadioButtonSelectCollection->buildBuffer();
}
