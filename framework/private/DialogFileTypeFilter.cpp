/*
 * A proxy over the file dialog's model that hides files not matching the current patterns.
 */
#include "framework/private/DialogFileTypeFilter.h"

#include "framework/OpenDialogFileTypePack.h"

#include <QFileSystemModel>

#include <utility>

namespace framework {

DialogFileTypeFilter::DialogFileTypeFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void DialogFileTypeFilter::setPatterns(std::optional<std::string> patterns)
{
    patterns_ = std::move(patterns);
    invalidateFilter();
}

// Sorting is left to the source model, which compares sizes and dates as values, not as displayed
// text.
void DialogFileTypeFilter::sort(int column, Qt::SortOrder order)
{
    if (QAbstractItemModel* source = sourceModel())
        source->sort(column, order);
}

bool DialogFileTypeFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Without patterns every row passes.
    if (!files || !patterns_)
        return true;
    const QModelIndex index = files->index(sourceRow, 0, sourceParent);
    // Folders pass whatever their name, so the user can still browse into them.
    return files->isDir(index) || matchesFileTypePattern(files->fileName(index).toStdString(), *patterns_);
}

} // namespace framework
