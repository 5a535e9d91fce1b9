#include "framework/StandardFolder.h"

#include "framework/FolderItem.h"
#include "framework/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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

// Where the Documents folder is, whether or not it exists: the desktop's user
// folders setting (XDG_DOCUMENTS_DIR) where it names one, else ~/Documents.
QString documentsPath()
{
    if (const auto& path = Seams::instance().documentsFolder)
        return QString::fromStdString(*path);
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::shared_ptr<FolderItem> StandardFolder::Documents()
{
    if (const auto& path = Seams::instance().documentsFolder)
        return overridden(path);
    return standardFolder(QStandardPaths::DocumentsLocation);
}

StandardFolder::Made StandardFolder::MakeDocuments()
{
    const QString path = documentsPath();
    if (path.isEmpty())
        return {Made::Status::NotNamed, {}, "no Documents folder is named for this user"};
    const std::string target = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString();
    if (isFolder(target))
        return {Made::Status::Exists, target, {}};
    // Each missing folder from the top down; the umask gives their modes, as
    // for any folder the user makes.
    for (std::size_t from = 1; from <= target.size();) {
        const std::size_t slash = target.find('/', from);
        const std::size_t end = slash == std::string::npos ? target.size() : slash;
        const std::string folder = target.substr(0, end);
        from = end + 1;
        if (::mkdir(folder.c_str(), 0777) == 0)
            continue;
        const int code = errno;
        if (code == EEXIST && isFolder(folder))
            continue;
        return {Made::Status::Failed, target, std::strerror(code == EEXIST ? ENOTDIR : code)};
    }
    return {Made::Status::Made, target, {}};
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
