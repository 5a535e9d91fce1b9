#pragma once

#include <QAbstractTableModel>

namespace framework {
class Listbox;
}

namespace framework::detail {

// Shows a list box's rows to its view: its shown columns only, the cells as
// stored by the list box.
class ListboxModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    ListboxModel(Listbox* owner, QObject* parent);
    void detach() { owner_ = nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list box changes its rows between these calls.
    void beginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemove() { endRemoveRows(); }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void cellChanged(int row, int column);
    void headingsChanged(int count);

private:
    Listbox* owner_;
};

} // namespace framework::detail
