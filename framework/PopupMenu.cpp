/*
 * Keeps the rows and the selection in rows_ and listIndex_ and treats the combo box as a view of
 * them that may not exist. Adding, inserting and removing rows changes this state first, then
 * repeats the step in the widget with its signals blocked and puts the selection back. A choice by
 * the user comes the other way, from the combo box through userSelected. That path and
 * setListIndex both end in selectionChanged, the one place that raises Change.
 */
#include "framework/PopupMenu.h"

#include "framework/private/ControlCallbacks.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace framework {

namespace {

QString shown(const std::string& stored)
{
    return QString::fromStdString(PopupMenu::shownText(stored));
}

} // namespace

PopupMenu::PopupMenu() = default;
PopupMenu::~PopupMenu() = default;

std::string PopupMenu::shownText(const std::string& stored)
{
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Pairs are taken from the left: "Save && Quit" gives "Save & Quit", "&File" gives "File",
        // and "&&&" gives a single "&".
        if (stored[i] != '&') {
            text += stored[i];
        } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
            text += '&';
            ++i;
        }
    }
    return text;
}

QWidget* PopupMenu::createWidget(QWidget* parent)
{
    auto* w = new QComboBox(parent);
    w->setEditable(false);
    // Shows the rows and the selection set before there was a widget.
    showRows(w);
    // With w as the context object, the connection ends when the widget is destroyed.
    QObject::connect(w, &QComboBox::currentIndexChanged, w, detail::guarded(this, [this](int row) { userSelected(row); }));
    return w;
}

QComboBox* PopupMenu::comboBox() const
{
    // Null without a widget, which the callers test for.
    return qobject_cast<QComboBox*>(widget());
}

void PopupMenu::showRows(QComboBox* w) const
{
    if (!w)
        return;
    const QSignalBlocker block(w);
    w->clear();
    for (const Row& row : rows_)
        w->addItem(shown(row.text));
    w->setCurrentIndex(listIndex_);
}

void PopupMenu::showSelection(QComboBox* w) const
{
    if (!w)
        return;
    // Qt selects the first row of an empty menu as soon as one is added; the
    // selection is the control's, so the widget is put back each time.
    const QSignalBlocker block(w);
    w->setCurrentIndex(listIndex_);
}

void PopupMenu::userSelected(int row)
{
    // An index already held is no change, so it raises no Change. Here -1 is valid and means no
    // row.
    if (row == listIndex_ || row < -1 || row >= ListCount())
        return;
    listIndex_ = row;
    selectionChanged();
}

void PopupMenu::selectionChanged()
{
    // Called as the last step, when listIndex_ and the widget already agree, since a handler may
    // read or change the menu again.
    if (!isGone())
        Event_Change();
}

void PopupMenu::AddRow(const std::string& text)
{
    rows_.push_back({text, {}});
    if (QComboBox* w = comboBox()) {
        const QSignalBlocker block(w);
        w->addItem(shown(text));
        showSelection(w);
    }
}

void PopupMenu::InsertRow(int row, const std::string& text)
{
    if (row < 0)
        row = 0;
    // Past this point row is an existing position, so the iterator below is valid.
    if (row >= ListCount()) {
        AddRow(text);
        return;
    }
    rows_.insert(rows_.begin() + row, Row{text, {}});
    // The selection stays with its row, not its number: with row 2 selected, inserting at 0, 1 or
    // 2 makes it 3.
    if (listIndex_ >= row)
        ++listIndex_;
    if (QComboBox* w = comboBox()) {
        const QSignalBlocker block(w);
        w->insertItem(row, shown(text));
        showSelection(w);
    }
}

void PopupMenu::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    rows_.erase(rows_.begin() + row);
    // With row 3 selected, removing row 1 makes it 2, and removing row 3 itself leaves -1.
    if (listIndex_ == row)
        listIndex_ = -1;
    else if (listIndex_ > row)
        --listIndex_;
    if (QComboBox* w = comboBox()) {
        // Qt may move to another row when the current one goes; unblocked, that would reach
        // userSelected as if the user had chosen it.
        const QSignalBlocker block(w);
        w->removeItem(row);
        showSelection(w);
    }
}

void PopupMenu::DeleteAllRows()
{
    rows_.clear();
    listIndex_ = -1;
    if (QComboBox* w = comboBox()) {
        const QSignalBlocker block(w);
        w->clear();
        showSelection(w);
    }
}

void PopupMenu::setListIndex(int row)
{
    // -1 passes this test, which is how code clears the selection.
    if (row < -1 || row >= ListCount() || row == listIndex_)
        return;
    listIndex_ = row;
    showSelection(comboBox());
    selectionChanged();
}

std::string PopupMenu::List(int row) const
{
    if (row < 0 || row >= ListCount())
        return {};
    return rows_[static_cast<std::size_t>(row)].text;
}

void PopupMenu::setList(int row, const std::string& text)
{
    if (row < 0 || row >= ListCount())
        return;
    rows_[static_cast<std::size_t>(row)].text = text;
    // Changing a text leaves the current index alone, so there is no selection to put back.
    if (QComboBox* w = comboBox())
        w->setItemText(row, shown(text));
}

Variant PopupMenu::RowTag(int row) const
{
    if (row < 0 || row >= ListCount())
        return {};
    return rows_[static_cast<std::size_t>(row)].tag;
}

void PopupMenu::setRowTag(int row, const Variant& tag)
{
    if (row < 0 || row >= ListCount())
        return;
    rows_[static_cast<std::size_t>(row)].tag = tag;
}

bool PopupMenu::Event_MouseWheel(int x, int y, int dx, int dy)
{
    // The original's pop-up menus do not change their choice under the wheel.
    MouseWheel(x, y, dx, dy);
    return true;
}

bool PopupMenu::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "InitialValue") {
        // One row per line of the design text.
        const std::string text = propertyString(value);
        // "A\n\nB" gives three rows, the middle one empty, while a line break at the very end adds
        // none. The rows are added to those already there.
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            AddRow(text.substr(start, end - start));
            start = end;
            // Steps over the "\r" of a "\r\n", so that the pair ends one line and not two.
            if (start < text.size() && text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n')
                ++start;
            if (start < text.size())
                ++start;
        }
    } else if (name == "ListIndex") {
        // Ignored while the row does not exist, so InitialValue has to be applied before
        // ListIndex.
        setListIndex(propertyInt(value));
    } else if (detail::isDesignOnlySetting(name)) {
    } else
        return RectControl::applyProperty(name, value);
    return true;
}

} // namespace framework
