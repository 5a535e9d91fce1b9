// Step 3 of the main window: the list of dropped and imported files and
// folders that the next upload is made from. The list only collects items;
// the Upload button looks into folders and sorts out types and sizes.

#include "launch/LaunchFlow.h"

#include "framework/Application.h"
#include "framework/BevelButton.h"
#include "framework/DragItem.h"
#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/OpenDialogPack.h"
#include "framework/SelectFolderDialog.h"
#include "framework/StandardFolder.h"
#include "mainwindow/WindowUpload.h"
#include "common/PluginFunctions.h"
#include "common/ProjectPictures.h"
#include "common/UploadFileTypes.h"

namespace {

// Columns of a row: 0 shows the item's picture, 1 its name, 2 (not shown) its
// absolute path, from which every reader makes the item again.
constexpr int kNameColumn = 1;
constexpr int kPathColumn = 2;

void addRowFor(framework::Listbox& list, const framework::FolderItem& item)
{
    list.AddRow("");
    list.setCell(list.LastIndex(), kNameColumn, item.Name());
    list.setCell(list.LastIndex(), kPathColumn, item.AbsolutePath());
}

// From the bottom up, so that the rows not yet visited keep their indexes.
void removeSelectedRows(framework::Listbox& list)
{
    if (list.SelCount() <= 0)
        return;
    for (int row = list.ListCount() - 1; row >= 0; --row) {
        if (list.Selected(row))
            list.RemoveRow(row);
        framework::Application::YieldToNextThread();
    }
}

bool isDeleteKey(const std::string& key)
{
    return !key.empty() && (key[0] == '\x7f' || key[0] == '\b');
}

} // namespace

void LaunchFlow::ListBoxPath_Open()
{
    window_.BevelButtonRemove->setEnabled(false);
    window_.ListBoxPath->AcceptFileDrop(UploadFileTypes::jpeg());
    window_.ListBoxPath->AcceptFileDrop(UploadFileTypes::tiff());
    window_.ListBoxPath->AcceptFileDrop(UploadFileTypes::folder());
}

void LaunchFlow::StaticTextDrag_Open()
{
    window_.StaticTextDrag->setTransparent(true);
}

void LaunchFlow::ListBoxPath_DropObject(framework::DragItem& item, int)
{
    // The list accepts only the project's image types and folders, so what
    // arrives here is added as it stands.
    do {
        if (item.FolderItemAvailable()) {
            window_.StaticTextDrag->setVisible(false);
            addRowFor(*window_.ListBoxPath, framework::FolderItem(item.FolderItemPath()));
        }
        framework::Application::YieldToNextThread();
    } while (item.NextItem());
    window_.StaticTextDrag->setVisible(false);
    window_.enableUpload();
    window_.ListBoxPath->Refresh();
}

void LaunchFlow::BevelButtonImportFolder_Action()
{
    framework::SelectFolderDialog dialog;
    dialog.PromptText = "Select Image Folder";
    dialog.Title = "Select Folder";
    if (const auto desktop = framework::StandardFolder::Desktop())
        dialog.InitialDirectory = desktop->AbsolutePath();
    const auto chosen = dialog.ShowModal();
    if (!chosen)
        return;
    const auto folder = framework::folderItemFromPath(*chosen);
    if (!folder || !folder->Exists() || !folder->Directory())
        return;
    addRowFor(*window_.ListBoxPath, *folder);
    window_.ListBoxPath->Refresh();
    window_.StaticTextDrag->setVisible(false);
    window_.StaticTextDrag->Refresh();
    window_.enableUpload();
}

void LaunchFlow::BevelButtonImportFiles_Action()
{
    framework::OpenDialogFileTypePack images;
    images.Name = "JPEG,TIFF";
    images.Type = "JPEG,TIFF";
    images.Extension = "*.JPG;*.JPEG;*.tiff;*.tif";

    framework::OpenDialogPack dialog;
    dialog.AddType(images);
    dialog.ShowHiddenFiles = false;
    dialog.MultipleSelection = true;
    dialog.WindowTitle = "Select image(s)";
    dialog.PromptText = "Please select the image file(s)";
    dialog.ActionButtonLabel = "Select";
    dialog.CancelButtonLabel = "Cancel";
    dialog.AllowFolderSelection = true;
    plugins::ShowDialog(dialog);

    for (int i = 0; i < dialog.FileCount(); ++i) {
        if (const auto chosen = framework::folderItemFromPath(dialog.Files(i))) {
            addRowFor(*window_.ListBoxPath, *chosen);
            window_.ListBoxPath->Refresh();
            window_.StaticTextDrag->setVisible(false);
            window_.StaticTextDrag->Refresh();
        }
        framework::Application::YieldToNextThread();
    }
    window_.enableUpload();
}

void LaunchFlow::BevelButtonRemove_Action()
{
    removeSelectedRows(*window_.ListBoxPath);
    window_.StaticTextDrag->setVisible(window_.ListBoxPath->ListCount() == 0);
    window_.enableUpload();
}

bool LaunchFlow::ListBoxPath_KeyDown(const std::string& key)
{
    // The label and the Remove button follow from the Change that removing
    // selected rows raises; the Upload button waits for its next evaluation.
    if (isDeleteKey(key))
        removeSelectedRows(*window_.ListBoxPath);
    return false;
}

void LaunchFlow::ListBoxPath_Change()
{
    window_.StaticTextDrag->setVisible(window_.ListBoxPath->ListCount() < 1);
    window_.BevelButtonRemove->setEnabled(window_.ListBoxPath->SelCount() > 0);
    window_.ListBoxPath->Refresh();
}

bool LaunchFlow::ListBoxPath_CellTextPaint(framework::Graphics&, int row, int column, int, int)
{
    return column == 0 && row >= 0 && row < window_.ListBoxPath->ListCount();
}

bool LaunchFlow::ListBoxPath_CellBackgroundPaint(framework::Graphics& g, int row, int column)
{
    if (column != 0 || row < 0 || row >= window_.ListBoxPath->ListCount())
        return false;
    // Looked up on every paint, so a row whose item has gone loses its picture.
    const auto item = framework::folderItemFromPath(window_.ListBoxPath->Cell(row, kPathColumn));
    if (item && item->Exists())
        g.DrawPicture(item->Directory() ? folderPicture() : filePicture(), 0, 0);
    return true;
}

void LaunchFlow::ListBoxPath_MouseMove(int x, int y)
{
    window_.ListBoxPath->setHelpTag(window_.ListBoxPath->Cell(window_.ListBoxPath->RowFromXY(x, y), kPathColumn));
}
