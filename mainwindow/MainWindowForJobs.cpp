/*
 * Gives jobs a view of the open main window without their holding on to it. Each function fetches
 * activeUploadWindow anew, which the window sets as it opens and clears as it closes, and its
 * local copy keeps the window alive for the length of the call. With no window open, the readers
 * return an empty optional and emptyImageList does nothing.
 */
#include "jobs/MainWindowForJobs.h"

#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/Variant.h"
#include "mainwindow/WindowUpload.h"
#include "shell/OpenWindows.h"

namespace MainWindowForJobs {

std::optional<Permit> permit()
{
    const auto main = activeUploadWindow;
    if (!main)
        return std::nullopt;
    // A value means only that a window is open; both strings may still be empty.
    return Permit{main->policy, main->signature};
}

std::optional<Choice> choice()
{
    const auto main = activeUploadWindow;
    if (!main)
        return std::nullopt;
    Choice shown;
    shown.finaleventId = main->finaleventId;
    shown.finalColId = main->finalColId;
    shown.finalCatId = main->finalCatId;
    shown.favColSelected = main->favColSelected;
    shown.buildCollectionsfromFolder = main->buildCollectionsfromFolder;
    shown.buildCatsfromFolder = main->buildCatsfromFolder;
    // The fields above hold what the last press of Upload settled; these rows and tags are the
    // menus as they stand now, and the two can differ.
    shown.eventRow = main->PopupMenuEvents->ListIndex();
    shown.collectionRow = main->PopupMenuCollection->ListIndex();
    shown.categoryRow = main->PopupMenuGroup->ListIndex();
    shown.eventTag = main->PopupMenuEvents->RowTag(shown.eventRow).toInt();
    shown.collectionTag = main->PopupMenuCollection->RowTag(shown.collectionRow).toInt();
    shown.categoryTag = main->PopupMenuGroup->RowTag(shown.categoryRow).toInt();
    return shown;
}

void emptyImageList()
{
    const auto main = activeUploadWindow;
    if (!main)
        return;
    main->ListBoxPath->DeleteAllRows();
    // Keeps the rule of ListBoxPath_Change, that the label shows while the list is empty, without
    // relying on that event.
    main->StaticTextDrag->setVisible(true);
}

} // namespace MainWindowForJobs
