/*
 * Turns an Options value into a modal Qt file dialog and its outcome into a list of paths. The
 * constructor does all the setting up, choose runs the dialog, and chosenPaths reads the result
 * that accept or a cancel left behind. Outside folder mode a proxy model narrows the listing to
 * the patterns of the current file type.
 */
#include "framework/private/DialogFileChooser.h"

#include "framework/private/DialogFileTypeFilter.h"
#include "framework/private/DialogText.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

namespace framework {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Folder mode turns the flag off, because there QFileDialog::accept already returns folders; the
// shortcut in accept is for the file modes.
DialogFileChooser::DialogFileChooser(const Options& options)
    : allowFolders_(options.allowFolders && options.mode != Mode::Folder)
{
    // Set before the rest, since the proxy model and the child labels below work only with the
    // widget dialog.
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
    // A title or prompt such as "<b>" would otherwise be taken for rich text; this runs after the
    // label texts are set.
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
            // The first type starts out selected without a filterSelected signal, so its patterns
            // are set here.
            typeFilter_->setPatterns(options.types.front().Extension);
            // Both lists are captured by copy, as the dialog can outlive options. They share one
            // order, so a position in names is also the position in types; an unknown name leaves
            // the patterns alone.
            const auto useType = [this, names, types = options.types](const QString& name) {
                const qsizetype index = names.indexOf(name);
                if (index >= 0)
                    typeFilter_->setPatterns(types[static_cast<std::size_t>(index)].Extension);
            };
            connect(this, &QFileDialog::filterSelected, this, useType);
        }
    }
}

void DialogFileChooser::accept()
{
    if (allowFolders_) {
        // Qt's accept would open a chosen folder instead of returning it.
        const QStringList picked = selectedFiles();
        const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
        // The empty test is needed because all_of is true for an empty list. A typed name that
        // does not exist falls through to QFileDialog::accept.
        if (!picked.isEmpty() && std::all_of(picked.begin(), picked.end(), exists)) {
            QDialog::accept();  // NOLINT(bugprone-parent-virtual-call): past QFileDialog's, which would open the folder
            return;
        }
    }
    QFileDialog::accept();
}

std::vector<std::string> DialogFileChooser::chosenPaths() const
{
    // selectedFiles may still report something after a cancel, so the dialog's result decides.
    if (result() != QDialog::Accepted)
        return {};
    std::vector<std::string> paths;
    // Cleaning resolves dots and extra slashes: "/home/a/../b/" becomes "/home/b".
    for (const QString& path : selectedFiles())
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
