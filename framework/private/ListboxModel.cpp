/*
 * Answers a Qt view's questions about a list box by asking the list box at each call, without
 * keeping a copy of its cells. The view therefore learns of a change just when it is announced
 * through the change calls. Once detached from its owner the model reports no rows and no columns.
 */
#include "framework/private/ListboxModel.h"

#include "framework/Listbox.h"

namespace framework::detail {

ListboxModel::ListboxModel(Listbox* owner, QObject* parent)
    : QAbstractTableModel(parent)
    , owner_(owner)
{
}

int ListboxModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; without this a tree view would find
    // the whole list again below each row.
    return (owner_ && !parent.isValid()) ? owner_->ListCount() : 0;
}

int ListboxModel::columnCount(const QModelIndex& parent) const
{
    return (owner_ && !parent.isValid()) ? owner_->ColumnCount() : 0;
}

QVariant ListboxModel::data(const QModelIndex& index, int role) const
{
    if (!owner_ || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(owner_->Cell(index.row(), index.column()));
    case Qt::ToolTipRole:
        // The list's help tag follows the pointer (the owner may set it per row).
        if (!owner_->HelpTag().empty())
            return QString::fromStdString(owner_->HelpTag()).toHtmlEscaped();
        return {};
    default:
        return {};
    }
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!owner_ || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(owner_->Heading(section));
}

Qt::ItemFlags ListboxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ListboxModel::cellChanged(int row, int column)
{
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void ListboxModel::headingsChanged(int count)
{
    // With no columns the last section would be -1, which is not a valid range.
    if (count > 0)
        emit headerDataChanged(Qt::Horizontal, 0, count - 1);
}

} // namespace framework::detail
