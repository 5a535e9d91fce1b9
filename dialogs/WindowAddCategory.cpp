/*
 * Supplies the wording, target menu and controls for creating an image category, and leaves the
 * checking, sending and filing to its base class. CreateControls connects the Add button and the
 * socket; the button starts the request, and the socket's handler files the reply. The text field
 * is read at both ends, once for the request and again for the new row.
 */
#include "dialogs/WindowAddCategory.h"

#include "dialogs/DialogForm.h"
#include "common/ServicePaths.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"

using framework::bindWeak;

namespace {

// The values are matched to Form's fields by position: title, width, height, rules, failure
// message, menu. Adding or moving a field there means changing this list too. Reserved names are
// compared whole, so "rejects" is refused while "Rejects 2" passes.
CreationDialog::Form categoryForm()
{
    return {
        "Add A New Image Category",
        386,
        191,
        {
            "Please enter the Name of the Image Category.",
            {
                {"Unsorted", "Unsorted is a reserved image category in Plinthway. Please change the category Name and "
                             "try again."},
                {"Rejects", "Rejects is a reserved image category in Plinthway. Please change the category Name and "
                            "try again."},
            },
            "You cannot have the characters * : \\ / ? \" | < > ^ in the Category Name. Please correct this and try "
            "again.",
        },
        "Error creating New Category.",
        &WindowUpload::PopupMenuGroup,
    };
}

// The first message is for an event menu without rows, the second for one that has rows but no
// selection. The dialog closes after either.
constexpr const char* kNoEvents = "Please create an Event first for which you wish to Add a New Image Category.";
constexpr const char* kNoEventChosen = "Please select the Event you want to create the new category for.";

} // namespace

WindowAddCategory::WindowAddCategory() : CreationDialog(categoryForm()) {}
WindowAddCategory::~WindowAddCategory() = default;

void WindowAddCategory::CreateControls()
{
    const auto me = std::static_pointer_cast<WindowAddCategory>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(37, 59, 133, 20, "Image Category Name:  "));

    TextFieldCategoryName =
        addControl<framework::TextField>("TextFieldCategoryName", dialogs::textField(175, 57, 175, 22));

    BevelButtonAddCategory =
        addControl<framework::BevelButton>("BevelButtonAddCategory", dialogs::bevelButton(257, 112, 93, 22, "Add"));
    BevelButtonAddCategory->Action.connect(bindWeak(me, &WindowAddCategory::BevelButtonAddCategory_Action));

    addCancelButton(37, 112);

    HTTPSocketAddCat = addControl<framework::HTTPSocket>("HTTPSocketAddCat", dialogs::plainClient());
    // A creation sent twice creates twice.
    HTTPSocketAddCat->setResendOnStaleConnection(false);
    // The handler is connected here, before the Add button can start a request, so a reply always
    // finds it in place.
    HTTPSocketAddCat->PageReceived.connect(bindWeak(me, &WindowAddCategory::HTTPSocketAddCat_PageReceived));
}

void WindowAddCategory::BevelButtonAddCategory_Action()
{
    // refuses shows its own message, so a refused name needs nothing more here: no request goes
    // out and the dialog stays open for a correction.
    const std::string& name = TextFieldCategoryName->Text();
    if (!refuses(name))
        requestInChosenEvent(*HTTPSocketAddCat, ServicePaths::createNewCat, name, kNoEvents, kNoEventChosen);
}

// The HTTP status is ignored and the body alone decides: "57" files a category with id 57, while a
// body containing "Error" counts as a failure.
void WindowAddCategory::HTTPSocketAddCat_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                      const std::string& content)
{
    fileCreation(content, TextFieldCategoryName->Text());
}
