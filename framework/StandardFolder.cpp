#include "framework/StandardFolder.h"

#include "framework/FolderItem.h"
#include "framework/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <string>

// The pictures' folder relative to the executable's, as the build lays out
// both the install and the build tree.
#ifndef PLINTHWAY_PICTURES_FROM_BIN
#define PLINTHWAY_PICTURES_FROM_BIN "../share/plinthway-uploader"
#endif

namespace framework {

namespace {

// A linked Documents folder is common; it is resolved here, once, so that the
// folder reads as a folder while links met below it are never followed.
std::shared_ptr<FolderItem> folderAt(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    const QString chosen = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return folderItemFromPath(chosen.toStdString());
}

std::shared_ptr<FolderItem> overridden(const std::optional<std::string>& path)
{
    return path->empty() ? nullptr : folderAt(QString::fromStdString(*path));
}

std::shared_ptr<FolderItem> standardFolder(QStandardPaths::StandardLocation location)
{
    return folderAt(QStandardPaths::writableLocation(location));
}

} // namespace

std::shared_ptr<FolderItem> StandardFolder::Documents()
{
    if (const auto& path = Seams::instance().documentsFolder)
        return overridden(path);
    return standardFolder(QStandardPaths::DocumentsLocation);
}

std::shared_ptr<FolderItem> StandardFolder::Desktop()
{
    if (const auto& path = Seams::instance().desktopFolder)
        return overridden(path);
    return standardFolder(QStandardPaths::DesktopLocation);
}

std::shared_ptr<FolderItem> StandardFolder::Resources()
{
    if (const auto& path = Seams::instance().resourcesFolder)
        return overridden(path);
    if (!QCoreApplication::instance())
        return nullptr;
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    return folderAt(QDir::cleanPath(executableFolder.absoluteFilePath(QStringLiteral(PLINTHWAY_PICTURES_FROM_BIN))));
}

} // namespace framework
