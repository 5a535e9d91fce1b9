#pragma once

#include "framework/Event.h"
#include "framework/Properties.h"
#include "framework/RectControl.h"
#include "framework/Variant.h"

#include <string>
#include <vector>

class QComboBox;

namespace framework {

// A pop-up menu of text rows, each with a tag.
// - Adding rows never selects one; ListIndex is -1 until a row is selected.
// - Change follows every change of the selection, chosen by the user or set
//   by code through ListIndex (setting the selected row again changes nothing).
// - A row's text is stored as given; "&&" in it shows as a single "&" (and a
//   lone "&" is not shown), as the original's menus do.
// - Rows and selections out of range are harmless: reads give "" / an empty
//   tag, writes are ignored.
class PopupMenu final : public RectControl {
public:
    PopupMenu();
    ~PopupMenu() override;

    void AddRow(const std::string& text);
    // Inserts before `row` (at the end when row is ListCount or beyond).
    void InsertRow(int row, const std::string& text);
    // Removing the selected row leaves no row selected, without a Change.
    void RemoveRow(int row);
    // Leaves no row selected, without a Change.
    void DeleteAllRows();

    int ListCount() const { return static_cast<int>(rows_.size()); }
    // The selected row, -1 when none.
    int ListIndex() const { return listIndex_; }
    // -1 clears the selection; any other value outside the rows is ignored.
    void setListIndex(int row);

    // The stored text of a row ("" out of range).
    std::string List(int row) const;
    void setList(int row, const std::string& text);
    // The stored text of the selected row ("" when none).
    std::string Text() const { return List(listIndex_); }

    // The tag of a row (empty out of range or never set).
    Variant RowTag(int row) const;
    void setRowTag(int row, const Variant& tag);

    bool applyProperty(const std::string& name, const PropertyValue& value) override;

    Event<void()> Change;

    // The text as the menu shows it.
    static std::string shownText(const std::string& stored);

protected:
    QWidget* createWidget(QWidget* parent) override;
    bool Event_MouseWheel(int x, int y, int dx, int dy) override;
    virtual void Event_Change() { Change(); }

private:
    struct Row {
        std::string text;
        Variant tag;
    };

    QComboBox* comboBox() const;
    void showRows(QComboBox* w) const;
    void showSelection(QComboBox* w) const;
    void userSelected(int row);
    void selectionChanged();

    std::vector<Row> rows_;
    int listIndex_ = -1;
};

} // namespace framework
