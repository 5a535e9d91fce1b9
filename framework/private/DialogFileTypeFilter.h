#pragma once

#include <QSortFilterProxyModel>

#include <optional>
#include <string>

namespace framework {

// Sits between a file dialog and its file-system model and shows the folders
// and the files that match the chosen type's patterns. Qt's own name filters
// compare letter case on Linux; these do not.
class DialogFileTypeFilter final : public QSortFilterProxyModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogFileTypeFilter)

public:
    explicit DialogFileTypeFilter(QObject* parent = nullptr);

    // ";"-separated patterns; nothing shows every file.
    void setPatterns(std::optional<std::string> patterns);

    // Sorting stays with the file-system model, which keeps folders first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<std::string> patterns_;
};

} // namespace framework
