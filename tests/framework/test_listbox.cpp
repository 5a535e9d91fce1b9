/*
 * Drives a list box in a real window through its own calls, through painting into an image and
 * through Qt events sent by hand, then compares its state with the Qt view and model underneath.
 * The fixture builds a fresh window for each list test and counts Change signals in a shared
 * counter, so a test can tell a real selection change from a call without effect. Rows carry a
 * file name in a visible column and its path in a hidden one, which the tooltip lookup relies on.
 * The file type and drag item tests need no window; the drop test joins both to the list.
 */
#include "framework/Application.h"
#include "framework/DragItem.h"
#include "framework/FileType.h"
#include "framework/Graphics.h"
#include "framework/Listbox.h"
#include "framework/Seams.h"
#include "framework/Window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

using namespace framework;

namespace {

// The image list as the main window designs it.
class ListWindow final : public Window {
public:
    // Filled by CreateControls, so it is empty until the window has been created.
    std::shared_ptr<Listbox> list;

protected:
    void Layout() override
    {
        applyWindowProperties({{"Width", 400}, {"Height", 260}, {"HasBackColor", true},
                               {"BackColor", Color::fromRgb(0xFFFFFF)}, {"Title", std::string("List")}});
    }
    void CreateControls() override
    {
        // With HasHeading set, the one line of InitialValue becomes the headings and the list
        // starts without rows. The two columns take 15 + 290 = 305 of the 332 width, which leaves
        // a strip on the right that belongs to no column; the hit test for column -1 depends on
        // it.
        list = addControl<Listbox>("ListBoxPath", {
            {"Left", 43}, {"Top", 20}, {"Width", 332}, {"Height", 154}, {"TextFont", std::string("Verdana")},
            {"TextSize", 12}, {"ColumnCount", 2}, {"ColumnWidths", std::string("15,290")}, {"HasHeading", true},
            {"InitialValue", std::string("Type\tFile")}, {"HeadingIndex", -1}, {"SelectionType", 1},
            {"RequiresSelection", false}, {"DefaultRowHeight", -1}, {"UseFocusRing", false},
            {"EnableDragReorder", false}, {"Enabled", true}});
    }
};

// Gives each test its own window with an empty list and a Change counter at zero. The helpers hide
// the two-step row filling and the shift between viewport and list coordinates.
class ListboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = Window::create<ListWindow>();
        // Must follow the creation of the window, because the control is made in CreateControls.
        list = window->list;
        // The handler captures the fixture itself, so the counter lives as long as the fixture
        // does.
        list->Change.connect([this] { ++changes; });
    }
    void TearDown() override
    {
        // Windows are closed while the application is still registered; only then is the
        // application dropped and the seams put back, so that no state reaches the next test.
        for (auto& w : Window::openWindows())
            w->closeFor(true);
        Application::unregisterApplication();
        Seams::reset();
    }
    // Appends a row with an empty column 0, then fills it through LastIndex, which points at the
    // row just added. On an empty list, a.jpg with /photos/a.jpg gives row 0 the cells "", "a.jpg"
    // and "/photos/a.jpg"; the third lies beyond the two designed columns and is stored without
    // being displayed.
    void addItem(const std::string& name, const std::string& path)
    {
        list->AddRow("");
        list->setCell(list->LastIndex(), 1, name);
        list->setCell(list->LastIndex(), 2, path);
    }
    // The cast is unchecked and holds only while the list's widget is a QTreeView.
    QTreeView* view() const { return static_cast<QTreeView*>(list->widget()); }
    // The middle of a row, in the list's own coordinates.
    QPoint rowPoint(int row, int x = 100) const
    {
        // visualRect answers in viewport coordinates, which start below the heading row, while the
        // list counts from its own top edge; mapTo adds that difference. The row must exist, since
        // an invalid index yields an empty rectangle.
        const QRect r = view()->visualRect(view()->model()->index(row, 0));
        return view()->viewport()->mapTo(view(), QPoint(x, r.center().y()));
    }

    std::shared_ptr<ListWindow> window;
    std::shared_ptr<Listbox> list;
    // Number of Change signals since SetUp; tests compare it before and after a step.
    int changes = 0;
};

// Collects the paths of a drop in order, passing over items without a file. The check comes before
// NextItem because a DragItem starts out on its first item; with no items the body runs once and
// adds nothing. The item is left on its last entry, so it can't be walked twice.
std::vector<std::string> walk(DragItem& item)
{
    std::vector<std::string> paths;
    do {
        if (item.FolderItemAvailable())
            paths.push_back(item.FolderItemPath());
    } while (item.NextItem());
    return paths;
}

} // namespace

TEST_F(ListboxTest, FormSettingsGiveTheHeadingsAndColumns)
{
    EXPECT_EQ(list->ColumnCount(), 2);
    EXPECT_TRUE(list->HasHeading());
    EXPECT_EQ(list->Heading(0), "Type");
    EXPECT_EQ(list->Heading(1), "File");
    EXPECT_EQ(list->ListCount(), 0) << "the headings line is no row";
    EXPECT_EQ(list->LastIndex(), -1);
    // The plain number 1 in the form settings has to arrive as the multiple selection mode, which
    // the view shows as ExtendedSelection.
    EXPECT_EQ(list->SelectionType(), Listbox::SelectionMultiple);
    EXPECT_EQ(list->DefaultRowHeight(), -1);
    EXPECT_EQ(list->Column(0), 15);
    EXPECT_EQ(list->Column(1), 290);
    EXPECT_TRUE(view()->header()->isVisible());
    EXPECT_EQ(view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("File"));
    EXPECT_EQ(view()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_GT(list->RowHeight(), 12) << "an automatic row height follows the text size";
    EXPECT_EQ(list->widget()->geometry(), QRect(43, 20, 332, 154));
    EXPECT_EQ(list->widget()->font().pixelSize(), 12);
    list->setDefaultRowHeight(30);
    // Row 0 doesn't exist yet, so the index is invalid and its rectangle has height 0. The height
    // set beforehand must still apply to the row added next.
    EXPECT_EQ(view()->visualRect(view()->model()->index(0, 0)).height(), 0) << "no rows yet";
    list->AddRow("one");
    EXPECT_EQ(view()->visualRect(view()->model()->index(0, 0)).height(), 30);

    // Without a heading row every line is a row of cells.
    auto plain = window->addControl<Listbox>("plain", {{"ColumnCount", 3}, {"InitialValue", std::string("a\tb\tc\r\nd\te")}});
    // Tabs separate cells and the CR LF pair counts as one line break, so the text gives two rows,
    // "a b c" and "d e"; the second is simply shorter than the column count.
    EXPECT_EQ(plain->ListCount(), 2);
    EXPECT_EQ(plain->Cell(0, 2), "c");
    EXPECT_EQ(plain->Cell(1, 1), "e");
    EXPECT_EQ(plain->LastIndex(), 1);
}

TEST_F(ListboxTest, HiddenColumnsHoldDataAndOutOfRangeIsHarmless)
{
    addItem("a.jpg", "/photos/a.jpg");
    // Four values for two designed columns: the last two land in columns 2 and 3, readable through
    // Cell but absent from the Qt model.
    list->AddRow("x", "y", "z", "hidden");
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->LastIndex(), 1);
    EXPECT_EQ(list->Cell(0, 0), "");
    EXPECT_EQ(list->Cell(0, 1), "a.jpg");
    EXPECT_EQ(list->Cell(0, 2), "/photos/a.jpg");
    EXPECT_EQ(list->Cell(1, 3), "hidden");
    EXPECT_EQ(view()->model()->columnCount(), 2) << "only the designed columns are shown";

    list->setCellTag(0, 1, Variant(1234));
    list->setRowTag(1, Variant("tag"));
    EXPECT_EQ(list->CellTag(0, 1).toInt(), 1234);
    EXPECT_TRUE(list->CellTag(0, 2).isEmpty());
    EXPECT_EQ(list->RowTag(1).toString(), "tag");

    // None of these may crash or change anything.
    EXPECT_EQ(list->Cell(-1, 2), "");
    // With two rows the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(list->Cell(2, 0), "");
    EXPECT_EQ(list->Cell(0, -1), "");
    list->setCell(5, 0, "nowhere");
    list->setCell(0, 100000, "too far");
    list->RemoveRow(7);
    list->RemoveRow(-1);
    list->setListIndex(9);
    list->setSelected(-3, true);
    EXPECT_TRUE(list->RowTag(9).isEmpty());
    EXPECT_FALSE(list->Selected(-1));
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(changes, 0);

    // The row below moves up with its hidden cells, so column 3 of old row 1 is now read at row 0.
    list->RemoveRow(0);
    EXPECT_EQ(list->Cell(0, 3), "hidden");
    EXPECT_EQ(list->LastIndex(), 0);
    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
}

TEST_F(ListboxTest, SelectionRaisesChangeAlsoWhenCodeOrRemovalChangesIt)
{
    for (int i = 0; i < 5; ++i)
        addItem("f" + std::to_string(i), "/f" + std::to_string(i));
    EXPECT_EQ(changes, 0) << "adding rows selects none";

    // In multiple mode setSelected adds to the selection: rows 1 and 3 end up selected together,
    // with one Change for each call, and ListIndex reports row 1.
    list->setSelected(1, true);
    list->setSelected(3, true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_TRUE(list->Selected(3));
    EXPECT_FALSE(list->Selected(2));

    // Removing the selected rows bottom-up, as the Remove button does.
    for (int row = list->ListCount() - 1; row >= 0; --row)
        if (list->Selected(row))
            list->RemoveRow(row);
    // Two Changes from selecting plus one for each selected row removed, 3 and then 1. Going from
    // the bottom keeps the indexes still to be visited valid; from the top, removing row 1 would
    // move the next row into its place and the loop would step over it.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(list->SelCount(), 0);
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->Cell(0, 1), "f0");
    EXPECT_EQ(list->Cell(1, 1), "f2");
    EXPECT_EQ(list->Cell(2, 1), "f4");
    list->RemoveRow(0);
    EXPECT_EQ(changes, 4) << "removing an unselected row changes no selection";

    list->setListIndex(1);
    EXPECT_EQ(changes, 5);
    list->setListIndex(1);
    EXPECT_EQ(changes, 5) << "selecting the selected row again changes nothing";
    // An index of -1 clears the selection, and that counts as a change too.
    list->setListIndex(-1);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(list->ListIndex(), -1);

    list->setSelectionType(Listbox::SelectionSingle);
    list->setSelected(0, true);
    list->setSelected(1, true);
    EXPECT_EQ(list->SelCount(), 1) << "single selection keeps one row";
    EXPECT_EQ(list->ListIndex(), 1);
    // Taken as a baseline because the number of signals raised by the switch to single mode isn't
    // pinned here; only the single Change for deleting a selected row is.
    const int before = changes;
    list->DeleteAllRows();
    EXPECT_EQ(changes, before + 1);
}

TEST_F(ListboxTest, CellsPaintBackgroundThenTextAndSkipTextWhenTheHandlerSaysSo)
{
    addItem("THE_FILE_NAME", "/photos/a.jpg");
    // Column 0 gets text on purpose, so that its absence from the image proves the text handler's
    // answer was obeyed.
    list->setCell(0, 0, "HIDDEN_TEXT");
    std::vector<std::string> calls;
    list->CellBackgroundPaint.connect([&](Graphics& g, int row, int column) {
        calls.push_back("bg " + std::to_string(row) + "," + std::to_string(column));
        // Returning false leaves the background to the list; the row test keeps the handler from
        // claiming an area below the last row.
        if (column != 0 || row >= list->ListCount())
            return false;
        EXPECT_EQ(g.Width(), 15);
        g.setForeColor(Color::fromRgb(0xFF0000));
        g.FillRect(0, 0, 14, 14);
        return true;
    });
    list->CellTextPaint.connect([&](Graphics&, int row, int column, int x, int y) {
        calls.push_back("text " + std::to_string(row) + "," + std::to_string(column));
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
        // True tells the list that the text is dealt with, so nothing is drawn in column 0, while
        // column 1 is left to the list.
        return column == 0 && row < list->ListCount();
    });

    // Grabbing paints at once, so the call log is complete when it returns. The viewport is
    // grabbed rather than the whole view so that pixel positions match visualRect.
    const QImage image = view()->viewport()->grab().toImage();
    for (int column : {0, 1}) {
        const auto bg = std::find(calls.begin(), calls.end(), "bg 0," + std::to_string(column));
        const auto text = std::find(calls.begin(), calls.end(), "text 0," + std::to_string(column));
        // Both entries must exist before their positions are compared, or the end iterator would
        // make the order check meaningless.
        ASSERT_NE(bg, calls.end());
        ASSERT_NE(text, calls.end());
        EXPECT_LT(bg, text) << "background before text";
    }
    // The row stands before the comma, so an entry such as "bg 2,0" doesn't match; only a column
    // starting with 2 does.
    for (const auto& call : calls)
        EXPECT_EQ(call.find(",2"), std::string::npos) << "a hidden column is painted: " << call;

    const QRect cell0 = view()->visualRect(view()->model()->index(0, 0));
    const QRect cell1 = view()->visualRect(view()->model()->index(0, 1));
    EXPECT_EQ(QColor(image.pixel(cell0.left() + 5, cell0.top() + 5)), QColor(Qt::red)) << "the handler's background";
    // Counts text pixels by darkness. Pure red needs its own exclusion because qGray weighs it as
    // 255 * 11 / 32 = 87, which is below the limit of 100, and the handler's fill would otherwise
    // count as text.
    const auto darkIn = [&](const QRect& r) {
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100 && QColor(image.pixel(x, y)) != QColor(Qt::red))
                    ++dark;
        return dark;
    };
    EXPECT_EQ(darkIn(cell0), 0) << "column 0's text is not drawn";
    EXPECT_GT(darkIn(cell1), 10) << "column 1's text is drawn by the list";
}

TEST_F(ListboxTest, RowAndColumnFromPointInListCoordinates)
{
    addItem("a", "/a");
    addItem("b", "/b");
    const QPoint second = rowPoint(1);
    EXPECT_EQ(list->RowFromXY(second.x(), second.y()), 1);
    EXPECT_EQ(list->RowFromXY(rowPoint(0).x(), rowPoint(0).y()), 0);
    // Half the header's height, measured from the top of the list, falls inside the heading row.
    const int headerMiddle = view()->header()->height() / 2 + 1;
    EXPECT_EQ(list->RowFromXY(100, headerMiddle), -1) << "the heading row is no row";
    EXPECT_EQ(list->RowFromXY(100, list->Height() - 5), -1) << "below the last row";
    EXPECT_EQ(list->ColumnFromXY(rowPoint(0, 5).x(), rowPoint(0).y()), 0);
    EXPECT_EQ(list->ColumnFromXY(rowPoint(0, 100).x(), rowPoint(0).y()), 1);
    // The columns end at 305, so 315 is past them yet still inside the 332 wide list. The earlier
    // probes at 5 and 100 fall in the columns covering 0 to 14 and 15 to 304.
    EXPECT_EQ(list->ColumnFromXY(rowPoint(0, 315).x(), rowPoint(0).y()), -1) << "right of the last column";
}

TEST_F(ListboxTest, PointerMovesAndKeysReachTheOwner)
{
    addItem("a.jpg", "/photos/a.jpg");
    std::vector<std::pair<int, int>> moves;
    list->MouseMove.connect([&](int x, int y) {
        moves.emplace_back(x, y);
        // Chains the point to a row and the row to its hidden path. No check for -1 is needed,
        // because Cell answers an invalid row with an empty string, which also clears the tag.
        list->setHelpTag(list->Cell(list->RowFromXY(x, y), 2));
    });
    QWidget* viewport = view()->viewport();
    const QRect r = view()->visualRect(view()->model()->index(0, 1));
    const QPointF local(r.center());
    QMouseEvent move(QEvent::MouseMove, local, viewport->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_EQ(moves.size(), 1u) << "one move, one event";
    // The event is sent in viewport coordinates but the handler must receive list coordinates, so
    // the expected point is mapped the same way.
    const QPoint expected = viewport->mapTo(view(), local.toPoint());
    EXPECT_EQ(moves[0], std::make_pair(expected.x(), expected.y()));
    EXPECT_EQ(list->HelpTag(), "/photos/a.jpg");
    EXPECT_EQ(view()->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("/photos/a.jpg"));

    // Below the rows the lookup gives -1, whose cell reads as "".
    const QPointF empty(100, viewport->height() - 3);
    QMouseEvent below(QEvent::MouseMove, empty, viewport->mapToGlobal(empty), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &below);
    EXPECT_EQ(list->HelpTag(), "");

    std::vector<std::string> keys;
    list->KeyDown.connect([&](const std::string& key) {
        keys.push_back(key);
        return false;
    });
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view(), &press);
    }
    // Keys arrive as one-character strings: Delete as code 127 and Backspace as code 8.
    EXPECT_EQ(keys, (std::vector<std::string>{"\x7f", "\b"}));
}

TEST(FileTypeTest, ExtensionsMatchWithoutCaseAndFoldersMatchTheFolderType)
{
    const FileType jpeg("jpeg", ".jpg;.jpeg", "jpeg", "jpeg");
    const FileType tiff("tiff", ".tif;.tiff", "tiff", "tiff");
    const FileType folder("folder", "", "fold", "fold");
    const FileType any("SpecialAny", "", "????", "????");
    const FileType pjx("pjx", ".pjx", "fold", "fold");
    EXPECT_EQ(jpeg.extensionList(), (std::vector<std::string>{".jpg", ".jpeg"}));
    // Parsing trims blanks, drops the leading asterisk, lowers the case and ignores the empty
    // piece after the last semicolon.
    EXPECT_EQ(FileType("t", " *.TXT ; .doc;", "TEXT", "TEXT").extensionList(), (std::vector<std::string>{".txt", ".doc"}));

    // The type is held by reference, so the file types above must outlive the table.
    struct Case { const FileType& type; const char* name; bool isFolder; bool matches; };
    // The ending of the name decides, so a.jpg.png and a bare jpg fail for the jpeg type. A file
    // type refuses a folder even when its name fits, the folder type takes a folder whatever its
    // name, and the catch-all takes files but no folders. A folder type that also lists an
    // extension, as pjx does, requires both.
    const Case cases[] = {
        {jpeg, "/p/a.jpg", false, true},       {jpeg, "/p/B.JPEG", false, true},   {jpeg, "IMG.Jpg", false, true},
        {jpeg, "/p/a.jpg.png", false, false},  {jpeg, "/p/jpg", false, false},     {jpeg, "/p/x.jpg", true, false},
        {tiff, "/p/scan.TIF", false, true},    {tiff, "/p/scan.tiff", false, true}, {tiff, "/p/a.jpg", false, false},
        {folder, "/p/shoot", true, true},      {folder, "/p/shoot.jpg", true, true}, {folder, "/p/a.jpg", false, false},
        {any, "/p/whatever.bin", false, true}, {any, "/p/dir", true, false},
        {pjx, "/p/job.PJX", true, true},       {pjx, "/p/job", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.matches(c.name, c.isFolder), c.matches) << c.type.Name() << " " << c.name << (c.isFolder ? " (folder)" : "");
}

TEST_F(ListboxTest, DropsReachDropObjectOnlyWithAcceptedTypesInDropOrder)
{
    // The directory and its files are deleted when this object goes out of scope, so it has to
    // stay alive for the whole test.
    QTemporaryDir dir;
    const auto make = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.filePath(name).toStdString();
    };
    const std::string a = make("a.jpg");
    const std::string png = make("c.png");
    const std::string tif = make("B.TIFF");
    ASSERT_TRUE(QDir(dir.path()).mkdir("shoot.d"));
    const std::string folder = dir.filePath("shoot.d").toStdString();

    std::vector<std::vector<std::string>> drops;
    int lastAction = -1;
    list->DropObject.connect([&](DragItem& item, int action) {
        drops.push_back(walk(item));
        lastAction = action;
    });
    EXPECT_FALSE(list->simulateFileDrop({a})) << "nothing is accepted before AcceptFileDrop";

    list->AcceptFileDrop(std::make_shared<FileType>("jpeg", ".jpg;.jpeg", "jpeg", "jpeg"));
    list->AcceptFileDrop(FileType("tiff", ".tif;.tiff", "tiff", "tiff"));
    list->AcceptFileDrop(std::make_shared<FileType>("folder", "", "fold", "fold"));
    // A null type is ignored and must not disturb the three accepted before it.
    list->AcceptFileDrop(std::shared_ptr<FileType>());

    // One acceptable item is enough for the drop to succeed. The png is filtered out, while order
    // and duplicates are kept, giving a, folder, tif, a.
    EXPECT_TRUE(list->simulateFileDrop({a, png, folder, tif, a}));
    EXPECT_FALSE(list->simulateFileDrop({png}));
    // The drop holding only the png raised no DropObject, so the count is still one.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{a, folder, tif, a}));

    list->setEnabled(false);
    EXPECT_FALSE(list->simulateFileDrop({a})) << "a disabled list takes no drop";
    list->setEnabled(true);

    // A real drag from a file manager, sent to the list's viewport.
    QWidget* viewport = view()->viewport();
    // The events keep only a pointer to the mime data, so it must outlive those built on it.
    QMimeData accepted;
    // The folder's address ends in a slash, as a file manager may send it, yet the handler must
    // see the path without one. The png beside it must not prevent acceptance.
    accepted.setUrls({QUrl::fromLocalFile(QString::fromStdString(png)), QUrl::fromLocalFile(QString::fromStdString(folder) + "/")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &accepted, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &accepted, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1], (std::vector<std::string>{folder}));
    EXPECT_EQ(lastAction, 1) << "a copy";

    // Over a label lying on the list (its child, as "Drop Images Here" is) the
    // drop reaches the list itself rather than its viewport.
    QDragEnterEvent enterLabel(QPoint(50, 50), Qt::CopyAction, &accepted, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &enterLabel);
    EXPECT_TRUE(enterLabel.isAccepted());
    QDropEvent onLabel(QPointF(50, 50), Qt::CopyAction, &accepted, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &onLabel);
    EXPECT_EQ(drops.size(), 3u);

    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(QString::fromStdString(png))});
    QDragEnterEvent refusedEnter(QPoint(50, 50), Qt::CopyAction, &refused, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refusedEnter);
    EXPECT_FALSE(refusedEnter.isAccepted());
    QMimeData text;
    text.setText("just words");
    // Mime data without any file address must not raise DropObject, so the count stays at three.
    QDropEvent textDrop(QPointF(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textDrop);
    EXPECT_EQ(drops.size(), 3u);
}

TEST(DragItemTest, WalksItsItemsAndSkipsThoseWithoutAFile)
{
    // Each entry pairs a path with a text; the middle one has only text, so it stays reachable
    // through NextItem but reports no file.
    DragItem item({{"/a.jpg", ""}, {"", "some text"}, {"/b", ""}});
    EXPECT_TRUE(item.FolderItemAvailable());
    EXPECT_EQ(item.FolderItemPath(), "/a.jpg");
    ASSERT_TRUE(item.NextItem());
    EXPECT_FALSE(item.FolderItemAvailable());
    EXPECT_EQ(item.FolderItemPath(), "");
    EXPECT_EQ(item.Text(), "some text");
    ASSERT_TRUE(item.NextItem());
    EXPECT_EQ(item.FolderItemPath(), "/b");
    EXPECT_FALSE(item.NextItem());
    EXPECT_EQ(item.FolderItemPath(), "/b") << "the last item stays current";

    // Without entries there is no current item, so both queries must answer false instead of
    // reading past the end.
    DragItem none({});
    EXPECT_FALSE(none.FolderItemAvailable());
    EXPECT_FALSE(none.NextItem());
}
