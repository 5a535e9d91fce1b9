/*
 * Keeps a list control's rows, headings and settings in its own members and shows them through a
 * Qt tree view whose model and delegate are given the list. Cell data works without a widget, but
 * the selection lives only in Qt's selection model, so without a view nothing is selected. Changes
 * to rows or column count run between begin and end calls on the model. Removing rows or changing
 * the column count also raises quietSelection_, which silences the view's signal so that the list
 * can raise a single Change itself. Drops are filtered by accepted type before the handler sees
 * them.
 */
#include "framework/Listbox.h"

#include "framework/DragItem.h"
#include "framework/private/ControlCallbacks.h"
#include "framework/private/ListboxDelegate.h"
#include "framework/private/ListboxModel.h"
#include "framework/private/ListboxView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <string_view>

namespace framework {

namespace {

// setColumnCount clamps to 1..64 with this, and setHeading ignores a single column index of 64 or
// more.
constexpr int kMaxShownColumns = 64;
// Data columns beyond the shown ones; a wild index is ignored rather than
// allocating for it.
constexpr int kMaxColumns = 256;

// List settings of the form designer that change nothing here: no sorting,
// no grid lines, no row dragging; the scroll bars and the border are fixed.
constexpr std::string_view kDesignOnly[] = {
    "HeadingIndex", "RequiresSelection", "ColumnsResizable", "ScrollBarVertical", "ScrollBarHorizontal",
    "ScrollbarVertical", "ScrollbarHorizontal", "GridLinesHorizontal", "GridLinesVertical", "Border",
    "Hierarchical", "EnableDrag", "EnableDragReorder", "AutoHideScrollbars"};

// Keeps empty parts: "a,,b" gives "a", "" and "b", and a trailing separator gives a last empty
// part. An empty text gives one empty part, so the result is never empty.
std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        // After a trailing separator start equals the text's size, which find and substr both
        // accept; that is how the last empty part arises.
        start = end + 1;
    }
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A character other than a blank is known to exist here, so find_last_not_of cannot return
    // npos.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Widths in pixels for `count` columns sharing `available` pixels, from a
// comma-separated list of pixels, percentages and "*" shares; columns the
// list leaves out share what is left like "*".
std::vector<int> columnWidths(const std::string& spec, int count, int available)
{
    // -1 marks a column that has no width of its own yet; the last loop replaces it with a share
    // of the space left.
    std::vector<int> widths(static_cast<std::size_t>(count), -1);
    std::vector<double> shares(static_cast<std::size_t>(count), 1.0);
    const auto parts = spec.empty() ? std::vector<std::string>{} : splitOn(spec, ',');
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const std::string part = i < static_cast<int>(parts.size()) ? trimmed(parts[static_cast<std::size_t>(i)]) : std::string();
        if (part.empty())
            continue;
        // atof reads the leading number and stops at "%" or "*". A lone "*" reads as 0, which the
        // branch below turns into one share.
        const double number = std::atof(part.c_str());
        if (part.back() == '%') {
            widths[static_cast<std::size_t>(i)] = static_cast<int>(available * number / 100.0);
        } else if (part.back() == '*') {
            shares[static_cast<std::size_t>(i)] = part.size() > 1 && number > 0 ? number : 1.0;
            // A share has no width yet, so it must not reach the sum of used pixels below.
            continue;
        } else {
            widths[static_cast<std::size_t>(i)] = std::max(0, static_cast<int>(number));
        }
        used += widths[static_cast<std::size_t>(i)];
    }
    double totalShares = 0;
    for (int i = 0; i < count; ++i)
        if (widths[static_cast<std::size_t>(i)] < 0)
            totalShares += shares[static_cast<std::size_t>(i)];
    // With "50,25%,*,2*" for 4 columns in 400 pixels, 50 and 100 are used and 250 are left. The
    // three shares then give 83 and 166, as fractions are cut off. When fixed widths already
    // exceed the space, left is 0 and the share columns get no width, while the fixed ones are not
    // shrunk.
    const int left = std::max(0, available - used);
    for (int i = 0; i < count; ++i)
        if (widths[static_cast<std::size_t>(i)] < 0)
            widths[static_cast<std::size_t>(i)] = totalShares > 0 ? static_cast<int>(left * shares[static_cast<std::size_t>(i)] / totalShares) : 0;
    return widths;
}

} // namespace

Listbox::Listbox() = default;

Listbox::~Listbox()
{
    // The destructor's body runs before the members are destroyed, so the view, model and delegate
    // are told to detach while the rows still exist.
    detachView();
}

detail::ListboxView* Listbox::view() const
{
    // Gives null when there is no widget, so callers test the result and either skip the display
    // work or return a neutral value.
    return qobject_cast<detail::ListboxView*>(widget());
}

detail::ListboxModel* Listbox::model() const
{
    auto* v = view();
    return v ? qobject_cast<detail::ListboxModel*>(v->model()) : nullptr;
}

QWidget* Listbox::createWidget(QWidget* parent)
{
    auto* v = new detail::ListboxView(this, parent);
    auto* m = new detail::ListboxModel(this, v);
    v->setItemDelegate(new detail::ListboxDelegate(this, v));
    // Qt creates the selection model inside setModel, so this must come before the connection to
    // selectionChanged below. Setting another model later would replace the selection model and
    // leave that connection behind.
    v->setModel(m);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setIndentation(0);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
    v->viewport()->setMouseTracking(true);
    v->setDragDropMode(QAbstractItemView::DropOnly);
    // Otherwise the last column would be stretched to fill the header and ignore the width that
    // applyColumns gives it.
    v->header()->setStretchLastSection(false);
    v->header()->setSectionsMovable(false);
    v->header()->setSectionResizeMode(QHeaderView::Interactive);
    // A picture column may be narrower than the style's smallest section.
    v->header()->setMinimumSectionSize(0);
    // The heading and selection type may have been set before the widget existed; here the new
    // view takes them from the stored fields.
    v->header()->setVisible(hasHeading_);
    v->setSelectionMode(selectionType_ == SelectionMultiple ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);

    // The connection ends with the view, but the list may go first, so the raw this is used only
    // after the weak reference locks. Holding the lock during the call also keeps the list alive
    // if a Change handler drops the last outside reference.
    std::weak_ptr<Control> weak = weak_from_this();
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [weak, this] {
        if (auto alive = weak.lock(); alive && !isGone())
            selectionChangedByView();
    });
    return v;
}

// Reached from both closeControl and the destructor. The model and delegate are looked up through
// the view, so with no view there is nothing to do.
void Listbox::detachView()
{
    if (auto* v = view()) {
        if (auto* m = model())
            m->detach();
        if (auto* d = qobject_cast<detail::ListboxDelegate*>(v->itemDelegate()))
            d->detach();
        v->detach();
    }
}

void Listbox::closeControl()
{
    // Detaching comes first because it finds the view through widget(), which belongs to the base
    // class that is closed next.
    detachView();
    RectControl::closeControl();
}

void Listbox::applyFont()
{
    RectControl::applyFont();
    // Without a fixed row height, RowHeight follows the font, so the view has to measure its rows
    // again.
    applyRowHeight();
}

void Listbox::selectionChangedByView()
{
    // A counter rather than a flag, so that nested quiet sections end only when the outermost one
    // does.
    if (quietSelection_ == 0)
        Event_Change();
}

// --- rows ------------------------------------------------------------------

void Listbox::AddRow(const std::vector<std::string>& cells)
{
    // The row is inserted blank first, which sets lastIndex_ to its position; the cells are then
    // replaced as a whole. An empty cell list leaves a row without cells, which Cell reads as "".
    InsertRow(ListCount(), {});
    Row& row = rows_[static_cast<std::size_t>(lastIndex_)];
    row.cells.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(cells.size(), kMaxColumns)));
    // The view learned of the row while it was still blank, so each shown cell that was given is
    // reported as changed.
    if (auto* m = model())
        for (int c = 0; c < std::min(ColumnCount(), static_cast<int>(row.cells.size())); ++c)
            m->cellChanged(lastIndex_, c);
}

void Listbox::InsertRow(int row, const std::string& text)
{
    // A negative position appends as well: with 3 rows, both -1 and 7 become 3.
    const int at = (row < 0 || row > ListCount()) ? ListCount() : row;
    auto* m = model();
    // The vector may change only between beginInsert and endInsert, because Qt expects a model to
    // announce new rows before they appear and confirm them afterwards.
    if (m)
        m->beginInsert(at);
    Row added;
    added.cells.push_back(text);
    rows_.insert(rows_.begin() + at, std::move(added));
    lastIndex_ = at;
    if (m)
        m->endInsert();
}

void Listbox::RemoveRow(int row)
{
    if (!validRow(row))
        return;
    // Must be read before the removal; afterwards the same index names the next row or none at
    // all.
    const bool wasSelected = Selected(row);
    auto* m = model();
    ++quietSelection_;
    if (m)
        m->beginRemove(row, row);
    rows_.erase(rows_.begin() + row);
    // Keeps lastIndex_ inside the list; removing the only row gives -1.
    if (lastIndex_ >= ListCount())
        lastIndex_ = ListCount() - 1;
    if (m)
        m->endRemove();
    --quietSelection_;
    // The owners follow the selection through Change, also when the selected
    // row goes away (whether or not Qt reports that).
    if (wasSelected && !isGone())
        Event_Change();
}

void Listbox::DeleteAllRows()
{
    if (rows_.empty())
        return;
    const bool hadSelection = SelCount() > 0;
    auto* m = model();
    ++quietSelection_;
    // The early return for an empty list guarantees that the last index here is at least 0.
    if (m)
        m->beginRemove(0, ListCount() - 1);
    rows_.clear();
    lastIndex_ = -1;
    if (m)
        m->endRemove();
    --quietSelection_;
    // One Change is raised however many rows were selected.
    if (hadSelection && !isGone())
        Event_Change();
}

std::string Listbox::Cell(int row, int column) const
{
    if (!validRow(row) || column < 0)
        return {};
    const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    // Rows may differ in length, so a column past this row's cells reads as empty even if other
    // rows have it.
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

void Listbox::setCell(int row, int column, const std::string& text)
{
    if (!validRow(row) || column < 0 || column >= kMaxColumns)
        return;
    auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    // Grows only this row and fills the gap with empty text: setting column 4 in a row of 2 cells
    // leaves 5 cells.
    if (column >= static_cast<int>(cells.size()))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
    // Columns past the shown ones are stored without telling the model, as there is nothing to
    // redraw.
    if (auto* m = model(); m && column < ColumnCount())
        m->cellChanged(row, column);
}

Variant Listbox::CellTag(int row, int column) const
{
    if (!validRow(row))
        return {};
    const auto& tags = rows_[static_cast<std::size_t>(row)].cellTags;
    // Looking the tag up with find adds no entry to the map, so only columns that were given a tag
    // take space.
    const auto found = tags.find(column);
    return found == tags.end() ? Variant() : found->second;
}

void Listbox::setCellTag(int row, int column, const Variant& tag)
{
    if (validRow(row) && column >= 0 && column < kMaxColumns)
        rows_[static_cast<std::size_t>(row)].cellTags[column] = tag;
}

Variant Listbox::RowTag(int row) const
{
    return validRow(row) ? rows_[static_cast<std::size_t>(row)].tag : Variant();
}

void Listbox::setRowTag(int row, const Variant& tag)
{
    if (validRow(row))
        rows_[static_cast<std::size_t>(row)].tag = tag;
}

// --- selection ---------------------------------------------------------------

int Listbox::ListIndex() const
{
    // Scans from the top, so with several selected rows the topmost counts, not the one chosen
    // last.
    for (int row = 0; row < ListCount(); ++row)
        if (Selected(row))
            return row;
    return -1;
}

void Listbox::setListIndex(int row)
{
    auto* v = view();
    if (!v || row < -1 || row >= ListCount())
        return;
    if (row == -1) {
        v->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = v->model()->index(row, 0);
    // Clearing and selecting in one call lets the view report a single change. No quiet section is
    // open here, so Change comes from that signal.
    v->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current row, where keyboard navigation continues, without touching the selection
    // just made.
    v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int Listbox::SelCount() const
{
    auto* v = view();
    return v ? static_cast<int>(v->selectionModel()->selectedRows().size()) : 0;
}

bool Listbox::Selected(int row) const
{
    auto* v = view();
    return v && validRow(row) && v->selectionModel()->isRowSelected(row, QModelIndex());
}

void Listbox::setSelected(int row, bool value)
{
    auto* v = view();
    if (!v || !validRow(row))
        return;
    const QModelIndex index = v->model()->index(row, 0);
    // Rows widens the index in column 0 to the whole row. Selected depends on this, since
    // isRowSelected is true only when all columns of the row are selected.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!value)
        flags |= QItemSelectionModel::Deselect;
    else if (selectionType_ == SelectionMultiple)
        flags |= QItemSelectionModel::Select;
    else
        flags |= QItemSelectionModel::ClearAndSelect;
    v->selectionModel()->select(index, flags);
}

void Listbox::setSelectionType(int type)
{
    // A value other than SelectionMultiple falls back to single selection.
    selectionType_ = type == SelectionMultiple ? SelectionMultiple : SelectionSingle;
    applySelectionType();
}

void Listbox::applySelectionType()
{
    if (auto* v = view())
        v->setSelectionMode(selectionType_ == SelectionMultiple ? QAbstractItemView::ExtendedSelection
                                                                : QAbstractItemView::SingleSelection);
}

// --- columns and headings ---------------------------------------------------------

void Listbox::setColumnCount(int count)
{
    // A count of 0 becomes 1 and 100 becomes 64, so code that indexes shown columns can rely on at
    // least one.
    const int clamped = std::clamp(count, 1, kMaxShownColumns);
    if (clamped == columnCount_)
        return;
    // Changing the shown columns starts the view afresh, selection included.
    const bool hadSelection = SelCount() > 0;
    auto* m = model();
    ++quietSelection_;
    if (m)
        m->beginReset();
    columnCount_ = clamped;
    if (m)
        m->endReset();
    --quietSelection_;
    // Only after the reset has ended does the header have the new number of sections to resize.
    applyColumns();
    if (hadSelection && !isGone())
        Event_Change();
}

void Listbox::setColumnWidths(const std::string& widths)
{
    columnWidths_ = widths;
    applyColumns();
}

void Listbox::applyColumns()
{
    auto* v = view();
    if (!v)
        return;
    // A viewport without a width yet falls back on the control's own width, the same figure Column
    // uses when there is no view.
    const int available = v->viewport()->width() > 0 ? v->viewport()->width() : std::max(0, Width() - 2);
    const auto widths = columnWidths(columnWidths_, columnCount_, available);
    for (int c = 0; c < columnCount_; ++c)
        v->header()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

int Listbox::Column(int column) const
{
    if (column < 0 || column >= columnCount_)
        return 0;
    // The header's sections can be dragged by the user, so the live size may differ from what the
    // width list asks for.
    if (auto* v = view())
        return v->header()->sectionSize(column);
    return columnWidths(columnWidths_, columnCount_, std::max(0, Width() - 2))[static_cast<std::size_t>(column)];
}

void Listbox::setHasHeading(bool value)
{
    hasHeading_ = value;
    // Serves a heading switched on after InitialValue was set. Headings that already exist win,
    // and the rows are left as they are.
    if (value && headings_.empty() && !initialValue_.empty()) {
        const auto lines = splitLines(initialValue_);
        if (!lines.empty())
            headings_ = splitOn(lines.front(), '\t');
    }
    applyHeadings();
}

std::string Listbox::Heading(int column) const
{
    if (column < 0 || column >= static_cast<int>(headings_.size()))
        return {};
    return headings_[static_cast<std::size_t>(column)];
}

void Listbox::setHeading(int column, const std::string& text)
{
    // Column -1 replaces all headings at once from tab-separated text; other valid columns change
    // one heading and extend the vector if needed.
    if (column == -1) {
        headings_ = splitOn(text, '\t');
    } else if (column >= 0 && column < kMaxShownColumns) {
        if (column >= static_cast<int>(headings_.size()))
            headings_.resize(static_cast<std::size_t>(column) + 1);
        headings_[static_cast<std::size_t>(column)] = text;
    } else {
        return;
    }
    applyHeadings();
}

void Listbox::applyHeadings()
{
    if (auto* v = view())
        v->header()->setVisible(hasHeading_);
    if (auto* m = model())
        m->headingsChanged(columnCount_);
}

// Turns each "\r\n" and lone "\r" into "\n" before splitting, so "a\r\nb\rc\n" gives "a", "b" and
// "c".
std::vector<std::string> Listbox::splitLines(const std::string& text) const
{
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            unified.push_back(text[i]);
        }
    }
    auto lines = splitOn(unified, '\n');
    // Drops only the one empty part after a final line end: "a\n\n" still gives "a" and an empty
    // line. Empty text gives no lines.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

void Listbox::setInitialValue(const std::string& text)
{
    initialValue_ = text;
    auto lines = splitLines(text);
    if (lines.empty())
        return;
    std::size_t first = 0;
    if (hasHeading_) {
        headings_ = splitOn(lines.front(), '\t');
        applyHeadings();
        first = 1;
    }
    // Rows are added after those already present; nothing is cleared first.
    for (std::size_t i = first; i < lines.size(); ++i)
        AddRow(splitOn(lines[i], '\t'));
}

void Listbox::setDefaultRowHeight(int pixels)
{
    // Zero and negative heights all become -1, so RowHeight computes the height from the font.
    defaultRowHeight_ = pixels > 0 ? pixels : -1;
    applyRowHeight();
}

int Listbox::RowHeight() const
{
    if (defaultRowHeight_ > 0)
        return defaultRowHeight_;
    return QFontMetrics(currentFont()).height() + 6;
}

void Listbox::applyRowHeight()
{
    if (auto* v = view()) {
        // The uniform row height is measured once; make the view measure again.
        v->setUniformRowHeights(false);
        v->setUniformRowHeights(true);
        v->doItemsLayout();
    }
}

// --- geometry ---------------------------------------------------------------

int Listbox::RowFromXY(int x, int y) const
{
    auto* v = view();
    if (!v)
        return -1;
    const QPoint p = v->viewport()->mapFrom(v, QPoint(x, y));
    // The viewport begins below the heading, so a point on the heading gets a negative y here and
    // finds no row.
    if (!v->viewport()->rect().contains(p))
        return -1;
    const QModelIndex index = v->indexAt(p);
    return index.isValid() ? index.row() : -1;
}

int Listbox::ColumnFromXY(int x, int y) const
{
    auto* v = view();
    if (!v)
        return -1;
    const QPoint p = v->viewport()->mapFrom(v, QPoint(x, y));
    // There is no test for a negative y, so a point on the heading still finds its column, unlike
    // in RowFromXY.
    if (p.x() < 0 || p.x() >= v->viewport()->width() || p.y() >= v->viewport()->height())
        return -1;
    const int column = v->header()->logicalIndexAt(p.x());
    return column >= 0 && column < columnCount_ ? column : -1;
}

int Listbox::ScrollPosition() const
{
    auto* v = view();
    if (!v || rows_.empty())
        return 0;
    const QModelIndex top = v->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void Listbox::setScrollPosition(int row)
{
    auto* v = view();
    if (!v || rows_.empty())
        return;
    // The check for an empty list above is needed for clamp, whose upper bound would otherwise be
    // -1, below its lower bound.
    const int clamped = std::clamp(row, 0, ListCount() - 1);
    // Near the end of the list the row may stop short of the top, because the view cannot scroll
    // past its last row.
    v->scrollTo(v->model()->index(clamped, 0), QAbstractItemView::PositionAtTop);
}

void Listbox::Refresh()
{
    if (auto* v = view()) {
        // update only schedules a repaint, so several calls in a row are merged. The header paints
        // on a viewport of its own and needs its own call.
        v->viewport()->update();
        v->header()->viewport()->update();
    }
}

// --- drops ----------------------------------------------------------------------

void Listbox::AcceptFileDrop(const FileType& type)
{
    acceptedTypes_.push_back(type);
}

void Listbox::AcceptFileDrop(const std::shared_ptr<FileType>& type)
{
    if (type)
        AcceptFileDrop(*type);
}

std::vector<std::string> Listbox::acceptedPaths(const std::vector<std::string>& paths) const
{
    std::vector<std::string> accepted;
    for (const auto& path : paths) {
        // With no accepted types any_of is false and every path is refused. A path that matches
        // several types is still added once.
        const bool ok = std::any_of(acceptedTypes_.begin(), acceptedTypes_.end(),
                                    [&](const FileType& type) { return type.matchesPath(path); });
        if (ok)
            accepted.push_back(path);
    }
    return accepted;
}

// Raises DropObject at most once per drop, with all accepted paths together. Once a path is
// accepted, the list must be owned by a shared_ptr, or shared_from_this throws.
bool Listbox::deliverDrop(const std::vector<std::string>& paths, int action)
{
    if (isGone() || !Enabled() || !Visible())
        return false;
    auto accepted = acceptedPaths(paths);
    if (accepted.empty())
        return false;
    // The handler may close the window: keep the list alive while it runs.
    auto keep = shared_from_this();
    DragItem item(DragItem::fromPaths(accepted));
    // The item is a local passed by reference, so a handler must not keep a pointer to it after
    // returning.
    Event_DropObject(item, action);
    return true;
}

bool Listbox::simulateFileDrop(const std::vector<std::string>& paths, int action)
{
    return deliverDrop(paths, action);
}

// --- settings -------------------------------------------------------------------

bool Listbox::applyProperty(const std::string& name, const PropertyValue& value)
{
    // Each setting goes through its public setter, so it takes effect on a live view at once.
    // Design-only names reach the empty branch and count as handled, without asking the base
    // class.
    if (name == "ColumnCount") setColumnCount(propertyInt(value, 1));
    else if (name == "ColumnWidths") setColumnWidths(propertyString(value));
    else if (name == "HasHeading") setHasHeading(propertyBool(value));
    else if (name == "InitialValue") setInitialValue(propertyString(value));
    else if (name == "SelectionType") setSelectionType(propertyInt(value));
    else if (name == "DefaultRowHeight") setDefaultRowHeight(propertyInt(value, -1));
    else if (detail::isDesignOnlySetting(name)
             || std::find(std::begin(kDesignOnly), std::end(kDesignOnly), name) != std::end(kDesignOnly)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
