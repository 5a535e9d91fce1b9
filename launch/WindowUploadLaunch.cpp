// The image list and the launch of new uploads: the least the main window
// needs until the launch is built here in full.

#include "mainwindow/WindowUpload.h"

#include "framework/BevelButton.h"
#include "framework/DragItem.h"
#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/MessageBox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "shell/CanvasRadioButton.h"

// True only for column 0 of rows that exist. Rows count from 0, so with three rows in the list 0
// to 2 give true, while row 3, a negative row or column 1 gives false.
// ListBoxPath_CellBackgroundPaint keeps the same bounds, so change both together.
bool WindowUpload::ListBoxPath_CellTextPaint(framework::Graphics&, int row, int column, int, int)
{
    return column == 0 && row >= 0 && row < ListBoxPath->ListCount();
}

void WindowUpload::ListBoxPath_Open()
{
    // No row can be selected before the list is used; ListBoxPath_Change sets the button from the
    // selection afterwards.
    BevelButtonRemove->setEnabled(false);
}

void WindowUpload::ListBoxPath_MouseMove(int, int) {}

void WindowUpload::ListBoxPath_DropObject(framework::DragItem&, int) {}

// Works out both controls afresh from the list instead of tracking what was added or removed, so
// one handler serves additions, removals and changes of selection.
void WindowUpload::ListBoxPath_Change()
{
    StaticTextDrag->setVisible(ListBoxPath->ListCount() == 0);
    BevelButtonRemove->setEnabled(ListBoxPath->SelCount() > 0);
}

bool WindowUpload::ListBoxPath_CellBackgroundPaint(framework::Graphics&, int row, int column)
{
    return column == 0 && row >= 0 && row < ListBoxPath->ListCount();
}

bool WindowUpload::ListBoxPath_KeyDown(const std::string&)
{
    return false;
}

void WindowUpload::StaticTextDrag_Open()
{
    StaticTextDrag->setTransparent(true);
}

void WindowUpload::BevelButtonUpload_Action() {}
void WindowUpload::BevelButtonImportFolder_Action() {}
void WindowUpload::BevelButtonImportFiles_Action() {}
void WindowUpload::BevelButtonRemove_Action() {}

void WindowUpload::spaceTest_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                          const std::string&)
{
}

void WindowUpload::HTTPSocketAddCat_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                 const std::string& content)
{
    if (!content.empty())
        AddCategoryUpload(framework::Trim(content));
}

void WindowUpload::traverseFolderForImages(const std::shared_ptr<framework::FolderItem>&) {}

void WindowUpload::AddCategoryUpload(const std::string&) {}

void WindowUpload::AddCollectionUpload(const std::string& reply)
{
    if (reply.empty())
        return;
    // Only a positive id is a created collection.
    const std::int32_t id = framework::ValInt32(reply);
    // The text test comes first, so a reply such as "Error 12" is refused whatever number is read
    // from it. A reply of "57" passes with id 57.
    if (framework::Contains(reply, "Error") || id <= 0) {
        framework::MessageBox::Show("Error creating New Collection.");
        return;
    }
    // When collections are built from folder names, no menu row or form field is touched, even for
    // a valid id.
    if (buildCollectionsfromFolder)
        return;

    // A single "&" in menu text marks a shortcut letter, so it is doubled: "Smith & Jones" is
    // added as "Smith && Jones". The name must be read here, before the field is cleared below.
    PopupMenuCollection->AddRow(framework::ReplaceAll(TextFieldCollectionName->Text(), "&", "&&"));
    // The new row is the last one: in a menu that had two rows it is row 2. Its tag carries the id
    // that the Upload button later reads back as finalColId.
    PopupMenuCollection->setRowTag(PopupMenuCollection->ListCount() - 1, framework::Variant(static_cast<int>(id)));
    TextFieldCollectionName->setText("");
    TextFieldCollectionName->setEnabled(false);
    BevelButtonAddCollection->setEnabled(false);
    // The three values are written one by one, so exactly one of the buttons,
    // RadioButtonSelectCollection, ends up true.
    RadioButtonNewCollection->Value = false;
    RadioButtonNewCollection->buildBuffer();
    RadioButtonBuildCollection->Value = false;
    RadioButtonBuildCollection->buildBuffer();
    RadioButtonSelectCollection->Value = true;
    RadioButtonSelectCollection->buildBuffer();
    PopupMenuCollection->setEnabled(true);
    // Selects the row just added, so the next upload goes to the new collection unless the user
    // picks another.
    PopupMenuCollection->setListIndex(PopupMenuCollection->ListCount() - 1);
}

void WindowUpload::ResizeTheUploadWindow() {}
