#include "framework/private/DialogFileChooser.h"

#include "framework/private/DialogFileTypeFilter.h"
#include "framework/private/DialogText.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>

#include <algorithm>

namespace framework {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

DialogFileChooser::DialogFileChooser(const Options& options)
    : allowFolders_(options.allowFolders && options.mode != Mode::Folder)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(qt(options.title));
    if (options.mode == Mode::Folder) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
    } else {
        setFileMode(options.mode == Mode::Files ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        QDir::Filters entries = QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot;
        if (options.showHidden)
            entries |= QDir::Hidden;
        setFilter(entries);
    }
    if (!options.initialDirectory.empty())
        setDirectory(qt(options.initialDirectory));
    if (!options.prompt.empty())
        setLabelText(QFileDialog::LookIn, qt(options.prompt));
    if (!options.acceptLabel.empty())
        setLabelText(QFileDialog::Accept, buttonCaption(options.acceptLabel));
    if (!options.cancelLabel.empty())
        setLabelText(QFileDialog::Reject, buttonCaption(options.cancelLabel));
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    if (options.mode != Mode::Folder) {
        typeFilter_ = new DialogFileTypeFilter(this);
        setProxyModel(typeFilter_);
        if (!options.types.empty()) {
            // Qt's pattern "*" lets every name through to the case-blind filter;
            // the details stay hidden so that the chooser shows the type names only.
            QStringList names;
            for (const OpenDialogFileTypePack& type : options.types)
                names << qt(type.Name) + QStringLiteral(" (*)");
            setOption(QFileDialog::HideNameFilterDetails);
            setNameFilters(names);
            typeFilter_->setPatterns(options.types.front().Extension);
            connect(this, &QFileDialog::filterSelected, this, [this, names, types = options.types](const QString& name) {
                const qsizetype index = names.indexOf(name);
                if (index >= 0)
                    typeFilter_->setPatterns(types[static_cast<std::size_t>(index)].Extension);
            });
        }
    }

    if (allowFolders_) {
        // Qt leaves folders out of the selection it accepts and greys the
        // accept button for a folder; connected after Qt's own handler, this
        // turns the button back on.
        if (auto* view = findChild<QListView*>(QStringLiteral("listView")); view && view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &DialogFileChooser::enableAcceptForSelection);
    }
}

QStringList DialogFileChooser::selectedInView() const
{
    const auto* view = findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->selectionModel())
        return {};
    QModelIndexList rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows << index;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& index : rows)
        paths << index.data(QFileSystemModel::FilePathRole).toString();
    return paths;
}

void DialogFileChooser::enableAcceptForSelection()
{
    if (selectedInView().isEmpty())
        return;
    if (const auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setEnabled(true);
}

void DialogFileChooser::accept()
{
    if (allowFolders_) {
        const QStringList picked = selectedInView();
        // Qt's accept would open a selected folder instead of choosing it.
        if (!picked.isEmpty()) {
            chosen_ = picked;
            chosenInView_ = true;
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}

std::vector<std::string> DialogFileChooser::chosenPaths() const
{
    if (result() != QDialog::Accepted)
        return {};
    std::vector<std::string> paths;
    for (const QString& path : chosenInView_ ? chosen_ : selectedFiles())
        paths.push_back(QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString());
    return paths;
}

std::vector<std::string> DialogFileChooser::choose(const Options& options)
{
    DialogFileChooser dialog(options);
    dialog.exec();
    return dialog.chosenPaths();
}

} // namespace framework
