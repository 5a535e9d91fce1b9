// The main window's image list: drops from the file manager, the two
// choosers, removing rows, the row pictures and the path tooltip.

#include "support/DialogExpectations.h"
#include "support/LaunchFixture.h"
#include "support/Pump.h"

#include "framework/BevelButton.h"
#include "framework/DialogAnswer.h"
#include "framework/Graphics.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/OpenDialogPack.h"
#include "jobs/WindowFTPUpload.h"
#include "launch/LaunchFlow.h"
#include "framework/Picture.h"
#include "mainwindow/WindowUpload.h"
#include "app/ProgramMain.h"
#include "common/ProjectPictures.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testsupport::DialogExpectations;
using Rows = std::vector<std::pair<std::string, std::string>>;

namespace {

// Puts the window into the state where its list accepts items, then lets each test act through the
// same entry points a user would: drops, button actions, key presses and mouse moves. Results are
// read back from the list and the control states. A chooser takes its answer while the button's
// Action runs, so a test must queue the answer with DialogExpectations before it presses the
// button.
class ImageList : public testsupport::LaunchFixture {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so its outcome is
    // checked before the window is used to choose an event.
    void SetUp() override
    {
        LaunchFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The list takes items once an event is chosen.
        chooseEvent("A & B");
    }

    framework::Listbox& list() { return *window().ListBoxPath; }
    bool uploadEnabled() { return window().BevelButtonUpload->Enabled(); }
    bool hintVisible() { return window().StaticTextDrag->Visible(); }

    // Five file rows p0..p4, through the file chooser.
    void fillFiveRows()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 5; ++i)
            paths.push_back(makeFile("p" + std::to_string(i) + ".jpg"));
        DialogExpectations::answer(framework::DialogAnswer::files(paths));
        window().BevelButtonImportFiles->Action();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(list().ListCount(), 5);
    }

    // Drops the paths, so the removal tests can compare which rows survive, and in what order, by
    // name alone.
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (const auto& [name, path] : listRows())
            names.push_back(name);
        return names;
    }
};

TEST_F(ImageList, DropsAddTheAcceptedItemsInOrderWithoutLookingInside)
{
    // The files are created in a different order from the drop below, so the expected rows can
    // only match the drop order. The image inside Shoot would show up as an extra row if the
    // folder were expanded.
    const auto a = makeFile("a.jpg");
    const auto upper = makeFile("B.JPEG");
    const auto png = makeFile("c.png");
    const auto folder = makeFolder("Shoot");
    makeFile("Shoot/inner.jpg");
    const auto tiff = makeFile("d.tif");
    ASSERT_TRUE(hintVisible());
    ASSERT_FALSE(uploadEnabled());

    // The file manager offers everything; the list takes the project's image
    // types and folders, the same file as often as it comes.
    ASSERT_TRUE(drop({a, png, folder, upper, tiff, a}));

    // Six items were offered and five stay: c.png is left out, and the second a.jpg gets a row of
    // its own instead of being merged with the first.
    EXPECT_EQ(listRows(), (Rows{{"a.jpg", a}, {"Shoot", folder}, {"B.JPEG", upper}, {"d.tif", tiff}, {"a.jpg", a}}));
    // The first column carries no text; it is where the row picture is painted.
    EXPECT_EQ(list().Cell(0, 0), "");
    EXPECT_FALSE(hintVisible());
    EXPECT_TRUE(uploadEnabled());

    // A drop of nothing the list accepts never reaches it.
    EXPECT_FALSE(drop({png, makeFile("notes.txt")}));
    EXPECT_EQ(list().ListCount(), 5);
}

TEST_F(ImageList, DroppedRowsEnableUploadOnlyAfterLogin)
{
    // Cleared before the drop, because adding rows is what evaluates the Upload button. The row is
    // still accepted: login governs the button, not the list.
    window().loggedIn = false;
    ASSERT_TRUE(drop({makeFile("a.jpg")}));
    EXPECT_EQ(list().ListCount(), 1);
    EXPECT_FALSE(uploadEnabled());
}

TEST_F(ImageList, FolderChooserAddsAnExistingFolderAndNothingOnCancel)
{
    const auto folder = makeFolder("Holiday");
    // Answers are used up in order: the first press gets the cancel, the second the folder.
    DialogExpectations::answer({framework::DialogAnswer::cancel(framework::DialogKind::SelectFolder),
                                framework::DialogAnswer::folder(folder)});

    window().BevelButtonImportFolder->Action();
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_FALSE(uploadEnabled());

    window().BevelButtonImportFolder->Action();
    EXPECT_EQ(listRows(), (Rows{{"Holiday", folder}}));
    EXPECT_FALSE(hintVisible());
    EXPECT_TRUE(uploadEnabled());

    const auto& shown = DialogExpectations::shown();
    // The cancelled chooser is recorded too, so the accepted one is at index 1. The size is
    // asserted first because the lines below index into the record.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, framework::DialogKind::SelectFolder);
    EXPECT_EQ(shown[1].message, "Select Image Folder");
    EXPECT_EQ(shown[1].title, "Select Folder");
    EXPECT_EQ(shown[1].initialDirectory, desktop().string());
}

TEST_F(ImageList, FileChooserAddsEveryChosenItemInItsOrder)
{
    const auto x = makeFile("x.jpg");
    const auto y = makeFile("y.TIFF");
    const auto folder = makeFolder("Set");
    const auto z = makeFile("z.JPG");
    // The folder sits between files and the extensions mix upper and lower case, so neither
    // sorting nor a case-sensitive filter would give the expected rows.
    DialogExpectations::answer(framework::DialogAnswer::files({x, y, folder, z}));

    window().BevelButtonImportFiles->Action();

    EXPECT_EQ(listRows(), (Rows{{"x.jpg", x}, {"y.TIFF", y}, {"Set", folder}, {"z.JPG", z}}));
    EXPECT_FALSE(hintVisible());
    EXPECT_TRUE(uploadEnabled());

    const auto& dialog = DialogExpectations::shown().at(0);
    EXPECT_EQ(dialog.kind, framework::DialogKind::OpenFiles);
    EXPECT_EQ(dialog.title, "Select image(s)");
    EXPECT_EQ(dialog.message, "Please select the image file(s)");
    EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"Select", "Cancel"}));
    EXPECT_TRUE(dialog.multipleSelection);
    EXPECT_TRUE(dialog.allowFolderSelection);
    EXPECT_FALSE(dialog.showHiddenFiles);
    ASSERT_EQ(dialog.fileTypes.size(), 1u);
    EXPECT_EQ(dialog.fileTypes[0].Name, "JPEG,TIFF");
    EXPECT_EQ(dialog.fileTypes[0].Type, "JPEG,TIFF");
    EXPECT_EQ(dialog.fileTypes[0].Extension, "*.JPG;*.JPEG;*.tiff;*.tif");
    // The chooser's patterns take any letter case.
    for (const char* name : {"x.jpg", "y.TIFF", "z.JPG", "w.Tif", "v.jpeg"})
        EXPECT_TRUE(framework::matchesFileTypePattern(name, dialog.fileTypes[0].Extension)) << name;
    // The chooser's pattern leaves out the same kind of file that a drop refuses.
    EXPECT_FALSE(framework::matchesFileTypePattern("u.png", dialog.fileTypes[0].Extension));
}

TEST_F(ImageList, CancelledFileChooserStillEvaluatesUpload)
{
    ASSERT_TRUE(drop({makeFile("a.jpg")}));
    // The drop has already enabled Upload. Turning it off by hand means that finding it enabled
    // afterwards proves the cancelled chooser evaluated it again.
    window().BevelButtonUpload->setEnabled(false);
    DialogExpectations::answer(framework::DialogAnswer::cancel(framework::DialogKind::OpenFiles));

    window().BevelButtonImportFiles->Action();

    EXPECT_EQ(list().ListCount(), 1);
    EXPECT_TRUE(uploadEnabled());
}

TEST_F(ImageList, RemoveTakesTheSelectedRowsAndShowsTheHintWhenEmpty)
{
    fillFiveRows();
    EXPECT_FALSE(window().BevelButtonRemove->Enabled());
    // Two rows are to be selected together, so the list is switched to multiple selection first.
    list().setSelectionType(framework::Listbox::SelectionMultiple);
    list().setSelected(1, true);
    list().setSelected(3, true);
    EXPECT_TRUE(window().BevelButtonRemove->Enabled());

    window().BevelButtonRemove->Action();
    // Rows 1 and 3 are apart on purpose. Removing row 1 moves p3 to index 2, so a loop going
    // upwards with the old indexes would then take p4 and leave p0, p2, p3.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"p0.jpg", "p2.jpg", "p4.jpg"}));
    // The selection went with the removed rows, so Remove is disabled again, while the three
    // remaining rows keep Upload enabled.
    EXPECT_FALSE(window().BevelButtonRemove->Enabled());
    EXPECT_FALSE(hintVisible());
    EXPECT_TRUE(uploadEnabled());

    for (int row = 0; row < 3; ++row)
        list().setSelected(row, true);
    window().BevelButtonRemove->Action();
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_TRUE(hintVisible());
    EXPECT_FALSE(uploadEnabled());
}

TEST_F(ImageList, DeleteKeysRemoveTheSelectedRowsAndLeaveUploadAsItWas)
{
    fillFiveRows();
    list().setSelectionType(framework::Listbox::SelectionMultiple);

    EXPECT_FALSE(list().KeyDown("\x7f"));  // nothing selected
    EXPECT_EQ(list().ListCount(), 5);

    list().setSelected(0, true);
    // Row 0 is selected here, so the unchanged count shows that an ordinary key does not remove
    // it.
    EXPECT_FALSE(list().KeyDown("a"));
    EXPECT_EQ(list().ListCount(), 5);
    // KeyDown returns false even when it removes rows, so the result says nothing about removal;
    // the row names do.
    EXPECT_FALSE(list().KeyDown("\x7f"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}));

    for (int row = 0; row < 4; ++row)
        list().setSelected(row, true);
    // Backspace works like the delete character above and takes all four selected rows at once.
    EXPECT_FALSE(list().KeyDown("\b"));
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_TRUE(hintVisible());
    // Only Remove and the other additions evaluate the Upload button again.
    EXPECT_TRUE(uploadEnabled());
}

TEST_F(ImageList, RowsShowThePictureOfWhatIsOnDiskAndThePathAsTooltip)
{
    const auto folder = makeFolder("Shoot");
    const auto file = makeFile("a.jpg");
    ASSERT_TRUE(drop({folder, file}));

    const auto blank = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    };
    QImage painted;
    // Paints one cell onto a fresh transparent image and reports two separate things: the return
    // value says whether the handler took the cell, and drewSomething whether any pixel is no
    // longer fully transparent. The image stays in painted for comparison until the next call.
    const auto paint = [&](int row, int column, bool& drewSomething) {
        painted = blank();
        bool handled = false;
        {
            // The inner block ends the Graphics object before the pixels are read.
            framework::Graphics g(&painted);
            handled = list().CellBackgroundPaint(g, row, column);
        }
        drewSomething = false;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                drewSomething = drewSomething || qAlpha(painted.pixel(x, y)) != 0;
        return handled;
    };
    // What each project picture looks like drawn the same way.
    const auto drawn = [&](const std::shared_ptr<framework::Picture>& picture) {
        QImage image = blank();
        framework::Graphics g(&image);
        g.DrawPicture(picture, 0, 0);
        return image;
    };
    const QImage folderLook = drawn(folderPicture());
    const QImage fileLook = drawn(filePicture());
    // If both pictures looked alike, the comparisons below would pass whichever one a row showed.
    ASSERT_NE(folderLook, fileLook) << "the two pictures can be told apart";
    bool drew = false;
    EXPECT_TRUE(paint(0, 0, drew));
    EXPECT_TRUE(drew);
    EXPECT_EQ(painted, folderLook) << "the folder's row shows the folder picture";
    EXPECT_TRUE(paint(1, 0, drew));
    EXPECT_TRUE(drew);
    EXPECT_EQ(painted, fileLook) << "the file's row shows the file picture";
    // Column 1 is not painted by the handler, and row 2 lies past the two rows in the list.
    EXPECT_FALSE(paint(1, 1, drew));
    EXPECT_FALSE(paint(2, 0, drew));

    // The row stays in the list after its file is gone. The handler still takes the cell but draws
    // nothing, so the disk is consulted when painting and not just when the row is added.
    std::filesystem::remove(file);
    EXPECT_TRUE(paint(1, 0, drew));
    EXPECT_FALSE(drew);

    QImage scratch(4, 4, QImage::Format_ARGB32);
    framework::Graphics g(&scratch);
    // Only the return values matter here: the text handler takes the picture column and declines
    // the name column.
    EXPECT_TRUE(list().CellTextPaint(g, 0, 0, 0, 0));
    EXPECT_FALSE(list().CellTextPaint(g, 0, 1, 0, 0));

    // Walks down at x = 5 to the first pixel that belongs to row 1, so the test does not depend on
    // header or row heights. The value stays -1 if no such pixel exists, and the assertion then
    // stops the test before the mouse is moved.
    int yOfRow1 = -1;
    for (int y = 0; y < list().Height() && yOfRow1 < 0; ++y)
        if (list().RowFromXY(5, y) == 1)
            yOfRow1 = y;
    ASSERT_GE(yOfRow1, 0);
    list().MouseMove(5, yOfRow1);
    // The file was deleted above, yet its path is still shown: the tooltip does not need the file
    // to exist.
    EXPECT_EQ(list().HelpTag(), file);
}

} // namespace

// The component pack's dialog and resize are called through the plugin
// table that the start fills, as every plugin function is.
TEST_F(ImageList, ThePacksDialogAndResizeAreCalledThroughThePluginTable)
{
    // Both replacements append to this one log, so it captures the order across the two functions
    // as well as their arguments.
    std::vector<std::string> calls;
    replacePluginFunction(SlotOpenDialogShowDialog,
                          std::function<void(framework::OpenDialogPack&)>([&](framework::OpenDialogPack& dialog) {
                              calls.push_back("dialog " + dialog.WindowTitle);
                              // The replacement passes the call on to the real dialog, so the
                              // queued answer is still used and the chosen file reaches the list.
                              dialog.ShowDialog();
                          }));
    replacePluginFunction(SlotSmoothResize,
                          std::function<void(framework::Window&, int, int)>([&](framework::Window&, int w, int h) {
                              // Unlike the dialog replacement, this one only records the requested
                              // size and resizes nothing.
                              calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
                          }));

    DialogExpectations::answer(framework::DialogAnswer::files({makeFile("one.jpg")}));
    window().BevelButtonImportFiles->Action();
    EXPECT_EQ(list().ListCount(), 1) << "the table's dialog chose the file";

    // The upload window is created before the flow is asked to resize it.
    framework::Window::create<WindowFTPUpload>();
    LaunchFlow::ResizeTheUploadWindow();
    // Comparing the whole log also fails on a repeated or additional call, not just on a missing
    // one.
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog Select image(s)", "resize 320x96"}));
}
