#pragma once

#include <QStyledItemDelegate>

namespace framework {
class Listbox;
}

namespace framework::detail {

// Paints a list box's cells through its cell-paint events: the background
// unless CellBackgroundPaint did, then the text unless CellTextPaint says not to.
class ListboxDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ListboxDelegate(Listbox* owner, QObject* parent);
    void detach() { owner_ = nullptr; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a cell's text starts and its baseline, within the cell.
    static QPoint textOrigin(const QFont& font, int cellHeight);

private:
    Listbox* owner_;
};

} // namespace framework::detail
