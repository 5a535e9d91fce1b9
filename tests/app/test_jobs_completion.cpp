// The end of a job: what it does to the main window, and what happens when
// the uploads window closes while the job waits to show it is done.

#include "framework/DialogAnswer.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/MessageDialogButton.h"
#include "framework/PopupMenu.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"
#include "support/WriterHold.h"

#include <gtest/gtest.h>

using testsupport::JobsFixture;
using testsupport::pumpUntil;

class JobsCompletion : public JobsFixture {
protected:
    // A main window showing the photographer's event with its collections
    // and image categories, as its catalogue fills the menus.
    std::shared_ptr<WindowUpload> mainWindow()
    {
        framework::Window::create<WindowUpload>();
        const auto main = activeUploadWindow;
        if (!main)
            return nullptr;
        // The catalogue's own reactions to the menus are not under test here.
        for (const auto& menu : {main->PopupMenuEvents, main->PopupMenuCollection, main->PopupMenuGroup})
            menu->Change.disconnect();
        const auto fill = [](framework::PopupMenu& menu, std::vector<std::pair<std::string, int>> rows) {
            for (const auto& [text, tag] : rows) {
                menu.AddRow(text);
                if (tag != 0)
                    menu.setRowTag(menu.ListCount() - 1, tag);
            }
        };
        fill(*main->PopupMenuEvents, {{"Select an Event", 0}, {kEventName, kEvent}});
        fill(*main->PopupMenuCollection, {{"All Images", 0}, {"Favourites", 0}, {kCollectionName, kCollection}, {"Other", 41}});
        fill(*main->PopupMenuGroup,
             {{"Select an image category", 0}, {"Build Image Categories from Folder Names", 0}, {kCategoryName, kCategory}});
        const standin::IssuedPolicy issued = server().storagePolicy().issue();
        main->policy = issued.policy;
        main->signature = issued.signature;
        return main;
    }
};

TEST_F(JobsCompletion, TheMainWindowsImageListEmptiesWhileItStillShowsTheFinishedJob)
{
    struct Case {
        const char* name;
        Target target;
        std::int32_t finalColId, finalCatId;
        int eventRow, collectionRow, categoryRow;
        bool emptied;
    };
    const Case cases[] = {
        {"same collection", {.collectionId = kCollection}, kCollection, 0, 1, 2, 0, true},
        {"another collection picked since", {.collectionId = kCollection}, kCollection, 0, 1, 3, 0, false},
        {"same image category", {.catId = kCategory}, 0, kCategory, 1, 0, 2, true},
        {"menus on their first rows", {.catId = kCategory}, 0, kCategory, 0, 0, 0, false},
        {"another event chosen at Upload", {.collectionId = kCollection}, 0, 0, 1, 2, 0, false},
    };
    const auto main = mainWindow();
    ASSERT_TRUE(main);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->finaleventId = std::string(c.name) == "another event chosen at Upload" ? 9 : kEvent;
        main->finalColId = c.finalColId;
        main->finalCatId = c.finalCatId;
        main->PopupMenuEvents->setListIndex(c.eventRow);
        main->PopupMenuCollection->setListIndex(c.collectionRow);
        main->PopupMenuGroup->setListIndex(c.categoryRow);
        main->ListBoxPath->AddRow("", "a.jpg", "/x/a.jpg");
        main->StaticTextDrag->setVisible(false);

        ++n;
        const auto job = listJob({image("done_" + std::to_string(n) + ".jpg", 300, n)}, c.target);
        // The main window lends its policy; the job's own is not asked for.
        job->policy = "not-the-policy";
        job->initialize();
        ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
        EXPECT_EQ(main->ListBoxPath->ListCount() == 0, c.emptied);
        EXPECT_EQ(main->StaticTextDrag->Visible(), c.emptied);
        main->ListBoxPath->DeleteAllRows();
    }
    EXPECT_EQ(requests(standin::paths::kGetSignature), 0u);
}

TEST_F(JobsCompletion, ClosingTheUploadsWindowDuringTheFinalWaitLeavesTheJobUnfinished)
{
    // Only the wait itself keeps the finishing job alive once its window is gone.
    std::weak_ptr<CCFTPUpload> finishing = startJob(images(1));
    const auto waiting = listJob(images(1));
    framework::Timer closer;
    closer.setPeriod(200);
    closer.setMode(framework::Timer::ModeMultiple);
    bool closed = false;
    bool finishedBeforeClose = false;
    closer.Action.connect([&] {
        const auto job = finishing.lock();
        if (closed || !job || job->counter3 != 1 || !activeFTPUploadWindow)
            return;
        // The last image is registered and the job is in its wait.
        finishedBeforeClose = job->jobFinished;
        testsupport::DialogExpectations::answer(
            framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
        closed = activeFTPUploadWindow->Close();
    });
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    ASSERT_TRUE(pumpUntil([&] { return finishing.expired(); }));
    EXPECT_FALSE(finishedBeforeClose);
    EXPECT_FALSE(activeFTPUploadWindow);
    // Its end did not start the job waiting behind it.
    EXPECT_FALSE(waiting->isInitialized);
    EXPECT_TRUE(waiting->LabelStatus()->isGone());
}

// A job reads "Upload Completed" only once the line of its last registered
// image is out of the queue file, however long the disk takes with it.
TEST_F(JobsCompletion, AJobIsCompleteOnlyOnceItsLastLineIsOutOfTheQueue)
{
    const auto job = startJob(images(1));
    ASSERT_TRUE(linesWritten(*job));
    // The removal waits behind a rewrite that the disk is slow with.
    testsupport::WriterHold hold(workingFolder());
    ASSERT_TRUE(pumpUntil([&] { return server().model().registrations().size() == 1; }));
    // Twice the job's final wait.
    testsupport::pumpFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(hold.holding());
    EXPECT_FALSE(job->jobFinished) << "complete while its registered image was still queued";
    EXPECT_EQ(readFile(queuePath()).empty(), false);
    hold.release();
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(readFile(queuePath()), "");
    EXPECT_TRUE(completed(*job));
}
