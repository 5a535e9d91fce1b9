#pragma once

#include "framework/Event.h"
#include "framework/FileType.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"
#include "framework/Variant.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framework {

class DragItem;
class Graphics;

namespace detail {
class ListboxModel;
class ListboxView;
class ListboxDelegate;
}

// A list of rows of text cells under an optional heading row.
// - ColumnCount columns are shown; a row may hold data in further columns
//   (Cell with a higher column), which are never shown.
// - Each cell is painted by raising CellBackgroundPaint (True: the handler
//   painted the background) and then CellTextPaint (True: the text is not
//   drawn); the list draws what the handlers leave to it.
// - Change follows every change of the selection, by the user or by code
//   (ListIndex, Selected, and removing selected rows).
// - Rows, columns and selections out of range are harmless: reads give "" / an
//   empty tag / False, writes are ignored.
// - Drops of files and folders reach DropObject only when the list accepts
//   their file type (AcceptFileDrop); the DragItem carries only the accepted
//   items, in the order of the drop.
class Listbox final : public RectControl {
public:
    enum SelectionTypes { SelectionSingle = 0, SelectionMultiple = 1 };

    Listbox();
    ~Listbox() override;

    // Adds a row with the given cells (column 0 first) at the end.
    void AddRow(const std::vector<std::string>& cells);
    template <class... More>
    void AddRow(const std::string& first, const More&... more)
    {
        AddRow(std::vector<std::string>{first, std::string(more)...});
    }
    // Inserts a row before `row` (at the end when row is ListCount or beyond).
    void InsertRow(int row, const std::string& text);
    void RemoveRow(int row);
    void DeleteAllRows();

    int ListCount() const { return static_cast<int>(rows_.size()); }
    // The row added (or inserted) last, -1 before the first.
    int LastIndex() const { return lastIndex_; }

    std::string Cell(int row, int column) const;
    void setCell(int row, int column, const std::string& text);
    Variant CellTag(int row, int column) const;
    void setCellTag(int row, int column, const Variant& tag);
    // Column 0's text.
    std::string List(int row) const { return Cell(row, 0); }
    Variant RowTag(int row) const;
    void setRowTag(int row, const Variant& tag);

    // The first selected row, -1 when none. Setting it selects only that row
    // (-1 clears the selection; other values outside the rows are ignored).
    int ListIndex() const;
    void setListIndex(int row);
    int SelCount() const;
    bool Selected(int row) const;
    // In single selection, selecting a row deselects the others.
    void setSelected(int row, bool value);
    int SelectionType() const { return selectionType_; }
    void setSelectionType(int type);

    int ColumnCount() const { return columnCount_; }
    void setColumnCount(int count);
    // Comma-separated widths in pixels ("15,290"), percentages of the list's
    // width ("25%") or "*" for a share of what is left.
    const std::string& ColumnWidths() const { return columnWidths_; }
    void setColumnWidths(const std::string& widths);
    // The width in pixels that a shown column has now.
    int Column(int column) const;
    bool HasHeading() const { return hasHeading_; }
    void setHasHeading(bool value);
    std::string Heading(int column) const;
    void setHeading(int column, const std::string& text);
    // Lines separated by line ends, cells by tabs. With a heading row the
    // first line gives the headings (set HasHeading first), the others rows.
    const std::string& InitialValue() const { return initialValue_; }
    void setInitialValue(const std::string& text);
    // -1 for a height that follows the text size.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int pixels);
    int RowHeight() const;

    // The row or shown column at x, y (in the list's coordinates, heading
    // included), -1 where there is none.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;
    // The first row shown at the top.
    int ScrollPosition() const;
    void setScrollPosition(int row);

    // Accepts dropped files and folders of that type (in addition to those
    // accepted before).
    void AcceptFileDrop(const FileType& type);
    void AcceptFileDrop(const std::shared_ptr<FileType>& type);
    const std::vector<FileType>& acceptedFileTypes() const { return acceptedTypes_; }
    // What a drop of these paths delivers: the paths of an accepted type, in order.
    std::vector<std::string> acceptedPaths(const std::vector<std::string>& paths) const;
    // Delivers a drop of these paths as a drop from a file manager does;
    // returns whether DropObject was raised (some path was accepted).
    bool simulateFileDrop(const std::vector<std::string>& paths, int action = 0);

    // Redraws every cell (the list's pictures may follow the disk).
    void Refresh();
    void Invalidate() { Refresh(); }

    bool applyProperty(const std::string& name, const PropertyValue& value) override;
    void closeControl() override;

    Event<void()> Change;
    Event<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
    Event<bool(Graphics& g, int row, int column, int x, int y)> CellTextPaint;
    Event<void(DragItem& item, int action)> DropObject;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyFont() override;
    virtual void Event_Change() { Change(); }
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column) { return CellBackgroundPaint(g, row, column); }
    virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) { return CellTextPaint(g, row, column, x, y); }
    virtual void Event_DropObject(DragItem& item, int action) { DropObject(item, action); }

private:
    friend class detail::ListboxModel;
    friend class detail::ListboxView;
    friend class detail::ListboxDelegate;

    struct Row {
        std::vector<std::string> cells;
        std::map<int, Variant> cellTags;
        Variant tag;
    };

    detail::ListboxView* view() const;
    detail::ListboxModel* model() const;
    bool validRow(int row) const { return row >= 0 && row < ListCount(); }
    void applyColumns();
    void applyHeadings();
    void applySelectionType();
    void applyRowHeight();
    void detachView();
    void selectionChangedByView();
    bool deliverDrop(const std::vector<std::string>& paths, int action);
    std::vector<std::string> splitLines(const std::string& text) const;

    std::vector<Row> rows_;
    std::vector<std::string> headings_;
    std::vector<FileType> acceptedTypes_;
    std::string columnWidths_;
    std::string initialValue_;
    // While the list itself changes rows, the view's own selection signals
    // are not passed on: the list raises one Change of its own.
    int quietSelection_ = 0;
    int lastIndex_ = -1;
    int columnCount_ = 1;
    int selectionType_ = SelectionSingle;
    int defaultRowHeight_ = -1;
    bool hasHeading_ = false;
};

} // namespace framework
