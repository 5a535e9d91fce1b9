#include "dialogs/WindowAddCategory.h"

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
#include "shell/OpenWindows.h"

using framework::bindWeak;

namespace {

const CatalogueNameRules& categoryNameRules()
{
    static const CatalogueNameRules rules{
        "Please enter the Name of the Image Category.",
        {
            {"Unsorted", "Unsorted is a reserved image category in Plinthway. Please change the category Name and try "
                         "again."},
            {"Rejects", "Rejects is a reserved image category in Plinthway. Please change the category Name and try "
                        "again."},
        },
        "You cannot have the characters * : \\ / ? \" | < > ^ in the Category Name. Please correct this and try "
        "again.",
    };
    return rules;
}

constexpr const char* kNoEvents = "Please create an Event first for which you wish to Add a New Image Category.";
constexpr const char* kNoEventChosen = "Please select the Event you want to create the new category for.";
constexpr const char* kCreationFailed = "Error creating New Category.";

} // namespace

WindowAddCategory::WindowAddCategory() = default;
WindowAddCategory::~WindowAddCategory() = default;

void WindowAddCategory::Layout()
{
    applyWindowProperties(dialogs::dialogWindow("Add A New Image Category", 386, 191));
}

void WindowAddCategory::CreateControls()
{
    CreateControls0();
}

void WindowAddCategory::CreateControls0()
{
    const auto me = std::static_pointer_cast<WindowAddCategory>(shared_from_this());

    Label3 = addControl<framework::Label>("Label3", dialogs::label(37, 59, 133, 20, "Image Category Name:  "));

    TextFieldCategoryName =
        addControl<framework::TextField>("TextFieldCategoryName", dialogs::textField(175, 57, 175, 22));

    BevelButtonAddCategory =
        addControl<framework::BevelButton>("BevelButtonAddCategory", dialogs::bevelButton(257, 112, 93, 22, "Add"));
    BevelButtonAddCategory->Action.connect(bindWeak(me, &WindowAddCategory::BevelButtonAddCategory_Action));

    BevelButtonCancel =
        addControl<framework::BevelButton>("BevelButtonCancel", dialogs::bevelButton(37, 112, 81, 22, "Cancel"));
    BevelButtonCancel->Action.connect(bindWeak(me, &WindowAddCategory::BevelButtonCancel_Action));

    HTTPSocketAddCat = addControl<framework::HTTPSocket>("HTTPSocketAddCat", dialogs::plainClient());
    HTTPSocketAddCat->PageReceived.connect(bindWeak(me, &WindowAddCategory::HTTPSocketAddCat_PageReceived));
}

void WindowAddCategory::Event_Open()
{
    dialogs::placeAboveCentre(*this);
}

void WindowAddCategory::BevelButtonAddCategory_Action()
{
    const std::string& name = TextFieldCategoryName->Text();
    if (const auto refusal = categoryNameRules().refusal(name)) {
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
    // The service names the category's parameter as it does a collection's.
    HTTPSocketAddCat->Post(dialogs::webUrl(std::string(dialogs::kCreateNewCat)
                                           + "?col_name=" + framework::EncodeURLComponent(name)
                                           + "&event_id=" + framework::EncodeURLComponent(framework::Str(event.id))));
}

void WindowAddCategory::HTTPSocketAddCat_PageReceived(const std::string&, int, const framework::InternetHeaders&,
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

    auto& categories = *window->PopupMenuGroup;
    categories.AddRow(framework::ReplaceAll(TextFieldCategoryName->Text(), "&", "&&"));
    categories.setRowTag(categories.ListCount() - 1, framework::Variant(reply.id));
    categories.setEnabled(true);
    categories.setListIndex(categories.ListCount() - 1);
    Close();
}

void WindowAddCategory::BevelButtonCancel_Action()
{
    Close();
}
