// The main window as the upload jobs see it.

#include "mainwindow/WindowUpload.h"

#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/Variant.h"
#include "jobs/MainWindowForJobs.h"
#include "common/OpenWindows.h"

namespace {

// Each answer is the main window's that is open at the moment of the call,
// whichever that is: a job outlives the window that launched it, and the
// window of a later login lends its policy to the jobs still running.
class OpenMainWindow final : public MainWindowForJobs {
public:
    std::optional<Permit> permit() const override
    {
        const auto main = activeUploadWindow;
        if (!main)
            return std::nullopt;
        return Permit{main->policy, main->signature};
    }

    std::optional<Choice> choice() const override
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
        shown.eventRow = main->PopupMenuEvents->ListIndex();
        shown.collectionRow = main->PopupMenuCollection->ListIndex();
        shown.categoryRow = main->PopupMenuGroup->ListIndex();
        shown.eventTag = main->PopupMenuEvents->RowTag(shown.eventRow).toInt();
        shown.collectionTag = main->PopupMenuCollection->RowTag(shown.collectionRow).toInt();
        shown.categoryTag = main->PopupMenuGroup->RowTag(shown.categoryRow).toInt();
        return shown;
    }

    void emptyImageList() override
    {
        const auto main = activeUploadWindow;
        if (!main)
            return;
        main->ListBoxPath->DeleteAllRows();
        main->StaticTextDrag->setVisible(true);
    }
};

} // namespace

std::shared_ptr<MainWindowForJobs> WindowUpload::forJobs()
{
    return std::make_shared<OpenMainWindow>();
}
