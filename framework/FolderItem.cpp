/*
 * Wraps one absolute path and turns each query or change into system calls on it, so answers
 * reflect the disk at the moment of the call. The path is normalized once, and the helpers that
 * split and join paths rely on that form. Operations that change an item or open a stream leave 0
 * or an errno value in lastError_. Folder entries are the exception to asking afresh: Count reads
 * and sorts the names, and Item serves them from that listing until a time stamp, the folder's
 * identity or the program-wide change counter shows it to be stale.
 */
#include "framework/FolderItem.h"

#include "framework/BinaryStream.h"
#include "framework/Launcher.h"
#include "framework/Text.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"
#include "framework/private/Posix.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace framework {

namespace {

// Bumped by every change this program makes to the file system through an
// item, so that a folder listing taken before it is read again.
std::atomic<std::uint64_t> changeGeneration{0};

void noteChange()
{
    ++changeGeneration;
}

// Collapses repeated slashes and drops trailing ones: "/a//b/" becomes "/a/b", while "/" stays.
// "." and ".." parts are kept, since removing them as text could change the meaning where links
// are involved.
std::string normalized(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// A NUL byte is refused because c_str() would end there and the system calls would act on a
// shorter path.
bool usablePath(const std::string& path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

// Keeps a name to a single entry of its folder: a slash or ".." would lead elsewhere.
bool usableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// Expects a normalized path: "/a/b" gives "/a", "/a" gives "/", and "/" gives an empty string,
// meaning no parent.
std::string parentPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; adding another would break the normalized form.
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool isFolderFollowingLinks(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What the item's own lstat tells, with a link's length read through it as
// Length reads it; nullopt when the item is not there.
std::optional<FolderItem::Status> statusOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    FolderItem::Status status;
    status.exists = true;
    status.directory = S_ISDIR(info.st_mode);
    status.link = S_ISLNK(info.st_mode);
    if (status.link) {
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode))
            status.length = static_cast<std::uint64_t>(named.st_size);
    } else if (S_ISREG(info.st_mode)) {
        status.length = static_cast<std::uint64_t>(info.st_size);
    }
    return status;
}

std::optional<Date> dateOf(const std::string& path, bool birth)
{
    struct statx info {};
    const unsigned mask = STATX_MTIME | (birth ? STATX_BTIME : 0u);
    // The first call follows a link; when that fails, as for a link whose target is gone, the
    // second asks about the link itself.
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, mask, &info) != 0
        && ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        return std::nullopt;
    // Not every file system records a birth time. The returned mask tells whether it was filled
    // in; if not, the modification time stands in for it.
    if (birth && (info.stx_mask & STATX_BTIME))
        return Date(info.stx_btime.tv_sec);
    return Date(info.stx_mtime.tv_sec);
}

struct FileType final {
    std::string name;
    std::vector<std::string> extensions;
};

std::mutex fileTypesMutex;
// Callers hold fileTypesMutex for as long as they use the returned reference.
std::vector<FileType>& fileTypes()
{
    static std::vector<FileType> types;
    return types;
}

} // namespace

// A folder's entry names as last read, with what tells whether they are still current.
struct FolderItem::Listing final {
    std::uint64_t generation = 0;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::vector<std::string> names;

    bool matches(const struct stat& info) const
    {
        // Device and inode notice another folder put at the same path, and the times notice
        // changes made by other programs. The generation is needed as well because time stamps can
        // be too coarse to tell apart two changes in quick succession.
        return generation == changeGeneration && device == info.st_dev && inode == info.st_ino
            && modified.tv_sec == info.st_mtim.tv_sec && modified.tv_nsec == info.st_mtim.tv_nsec
            && changed.tv_sec == info.st_ctim.tv_sec && changed.tv_nsec == info.st_ctim.tv_nsec;
    }
};

FolderItem::FolderItem(const std::string& absolutePath)
    : path_(normalized(absolutePath))
{
}

std::string FolderItem::Name() const
{
    if (path_ == "/")
        return {};
    const std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool FolderItem::setName(const std::string& newName)
{
    if (!usablePath(path_) || path_ == "/" || !usableName(newName)) {
        lastError_ = EINVAL;
        return false;
    }
    // Succeeds without touching the disk, so it does not show that the item exists.
    if (newName == Name()) {
        lastError_ = 0;
        return true;
    }
    const std::string target = joined(parentPath(path_), newName);
    // RENAME_NOREPLACE makes the test for an existing target and the rename one step; a plain
    // rename would silently overwrite a file there.
    int result = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: test first, at the cost of a small race.
        struct stat info {};
        if (::lstat(target.c_str(), &info) == 0) {
            errno = EEXIST;
        } else {
            result = ::rename(path_.c_str(), target.c_str());
        }
    }
    if (result != 0) {
        lastError_ = errno;
        return false;
    }
    noteChange();
    // The object follows the item to its new name, and the listing read under the old path is
    // dropped. Other FolderItem objects for the old path are not updated.
    path_ = target;
    listing_.reset();
    lastError_ = 0;
    return true;
}

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const
{
    // This folder may be reached through a link, and the child itself need not exist, so a caller
    // can use the result to create it.
    if (!usablePath(path_) || !usableName(name) || !isFolderFollowingLinks(path_))
        return nullptr;
    return std::make_shared<FolderItem>(joined(path_, name));
}

std::shared_ptr<FolderItem> FolderItem::Parent() const
{
    const std::string parent = parentPath(path_);
    if (parent.empty())
        return nullptr;
    return std::make_shared<FolderItem>(parent);
}

bool FolderItem::Exists() const
{
    struct stat info {};
    // lstat looks at the item itself, so a link whose target is gone still exists.
    return usablePath(path_) && ::lstat(path_.c_str(), &info) == 0;
}

bool FolderItem::Directory() const
{
    struct stat info {};
    return usablePath(path_) && ::lstat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderItem::IsLink() const
{
    struct stat info {};
    return usablePath(path_) && ::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

FolderItem::Status FolderItem::CurrentStatus() const
{
    if (!usablePath(path_))
        return {};
    return statusOf(path_).value_or(Status{});
}

bool FolderItem::OwnedByUser() const
{
    struct stat info {};
    return usablePath(path_) && ::lstat(path_.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool FolderItem::IsReadable() const
{
    // AT_EACCESS checks with the effective user and group, the ones an open would use, instead of
    // the real ones. Links are followed.
    return usablePath(path_) && ::faccessat(AT_FDCWD, path_.c_str(), R_OK, AT_EACCESS) == 0;
}

bool FolderItem::IsWriteable() const
{
    return usablePath(path_) && ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0;
}

std::uint64_t FolderItem::Length() const
{
    struct stat info {};
    // stat follows a link, so the length is that of the target; folders and other special files
    // count as 0.
    if (!usablePath(path_) || ::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<Date> FolderItem::CreationDate() const
{
    return usablePath(path_) ? dateOf(path_, true) : std::nullopt;
}

std::optional<Date> FolderItem::ModificationDate() const
{
    return usablePath(path_) ? dateOf(path_, false) : std::nullopt;
}

int FolderItem::Permissions() const
{
    struct stat info {};
    if (!usablePath(path_) || ::lstat(path_.c_str(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644. -1 cannot be mistaken for a mode.
    return static_cast<int>(info.st_mode & 07777);
}

bool FolderItem::setPermissions(int mode)
{
    if (!usablePath(path_) || mode < 0 || mode > 07777) {
        lastError_ = EINVAL;
        return false;
    }
    // AT_SYMLINK_NOFOLLOW: a link in the item's place is refused, never
    // followed to change what it points to.
    if (::fchmodat(AT_FDCWD, path_.c_str(), static_cast<mode_t>(mode), AT_SYMLINK_NOFOLLOW) != 0) {
        lastError_ = errno;
        return false;
    }
    lastError_ = 0;
    return true;
}

bool FolderItem::Delete()
{
    struct stat info {};
    if (!usablePath(path_) || ::lstat(path_.c_str(), &info) != 0) {
        lastError_ = usablePath(path_) ? errno : EINVAL;
        return false;
    }
    // rmdir removes just an empty folder, so one with contents fails and stays. A link to a folder
    // is not a directory to lstat, so unlink removes the link and leaves its target alone.
    const int result = S_ISDIR(info.st_mode) ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str());
    if (result != 0) {
        lastError_ = errno;
        return false;
    }
    noteChange();
    lastError_ = 0;
    return true;
}

bool FolderItem::CreateAsFolder(std::optional<int> mode)
{
    if (!usablePath(path_) || (mode && (*mode < 0 || *mode > 07777))) {
        lastError_ = EINVAL;
        return false;
    }
    // Without a mode the umask trims 0777, giving 0755 under a umask of 022. Missing parent
    // folders are not created.
    if (::mkdir(path_.c_str(), static_cast<mode_t>(mode.value_or(0777))) != 0) {
        lastError_ = errno;
        return false;
    }
    noteChange();
    // mkdir applies the umask; an explicit mode is meant exactly.
    if (mode && !setPermissions(*mode))
        return false;
    lastError_ = 0;
    return true;
}

int FolderItem::Count() const
{
    // Dropped first, so that a failed read leaves no old listing for Item to use.
    listing_.reset();
    struct stat info {};
    if (!usablePath(path_) || ::lstat(path_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return 0;
    // O_NOFOLLOW and O_DIRECTORY repeat the lstat test at the moment of opening, in case the path
    // was replaced in between.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return 0;
    }
    struct stat opened {};
    DIR* dir = ::fstat(fd, &opened) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // Saved before close, which may set errno itself. Once fdopendir succeeds the descriptor
        // belongs to dir, and closedir closes it.
        lastError_ = errno;
        ::close(fd);
        return 0;
    }
    auto listing = std::make_shared<Listing>();
    // Generation and times are taken before the names are read, so a change during the reading
    // makes the listing stale instead of passing unnoticed.
    listing->generation = changeGeneration;
    listing->device = opened.st_dev;
    listing->inode = opened.st_ino;
    listing->modified = opened.st_mtim;
    listing->changed = opened.st_ctim;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            listing->names.push_back(name);
    }
    ::closedir(dir);
    // readdir returns names in no particular order; sorting by bytes gives Item stable positions.
    std::sort(listing->names.begin(), listing->names.end());
    listing_ = listing;
    lastError_ = 0;
    return static_cast<int>(listing->names.size());
}

std::shared_ptr<FolderItem> FolderItem::Item(int index) const
{
    struct stat info {};
    // Costs one lstat per call instead of reading the folder again, which keeps a loop over all
    // items cheap.
    const bool current = listing_ && usablePath(path_) && ::lstat(path_.c_str(), &info) == 0 && listing_->matches(info);
    if (!current)
        Count();
    // Indexes start at 1: with names "a" and "b", 1 gives "a", 2 gives "b", and 0 or 3 gives null.
    // Deleting an item makes the listing stale, so after deleting "a", index 1 gives "b"; a loop
    // that deletes should run from the last index down.
    if (!listing_ || index < 1 || static_cast<std::size_t>(index) > listing_->names.size())
        return nullptr;
    return std::make_shared<FolderItem>(joined(path_, listing_->names[static_cast<std::size_t>(index - 1)]));
}

std::string FolderItem::Type() const
{
    const std::string name = Name();
    // The last dot counts: "a.tar.gz" is looked up as ".gz", so a registered ".tar.gz" would not
    // be found.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string extension = name.substr(dot);
    std::lock_guard lock(fileTypesMutex);
    // The first registered type with a fitting extension wins, so the order of registration
    // matters.
    for (const auto& type : fileTypes())
        for (const auto& candidate : type.extensions)
            if (Equals(candidate, extension))
                return type.name;
    return {};
}

void FolderItem::registerFileType(const std::string& name, const std::string& extensions)
{
    // Parsed before the lock is taken, which keeps the locked part to one push_back. Registering a
    // name again adds another entry and does not replace the first.
    FileType type{name, {}};
    for (auto& extension : SplitB(extensions, ";")) {
        extension = Trim(extension);
        if (extension.empty())
            continue;
        if (extension.front() != '.')
            extension.insert(0, ".");
        type.extensions.push_back(extension);
    }
    std::lock_guard lock(fileTypesMutex);
    fileTypes().push_back(std::move(type));
}

void FolderItem::clearFileTypes()
{
    std::lock_guard lock(fileTypesMutex);
    fileTypes().clear();
}

bool FolderItem::Launch(bool activate) const
{
    return Launcher::Launch(path_, activate);
}

// Opens the path for the methods that write and returns a descriptor the caller must pass on or
// close, or -1 with the reason in lastError_. The mode has no effect on creation alone: when
// given, it is also applied to a file that already existed.
int FolderItem::openForWriting(int flags, std::optional<int> mode)
{
    if (!usablePath(path_) || (mode && (*mode < 0 || *mode > 07777))) {
        lastError_ = EINVAL;
        return -1;
    }
    // O_NOFOLLOW: never write through a link planted in the file's place.
    // O_NONBLOCK: opening a FIFO put there fails instead of hanging.
    const int fd = ::open(path_.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          static_cast<mode_t>(mode.value_or(0666)));
    if (fd < 0) {
        lastError_ = errno;
        return -1;
    }
    // Counted before the checks below, since the open may already have created or emptied a file
    // even if they then fail.
    noteChange();
    struct stat info {};
    int code = 0;
    // Checked on the open descriptor, not the path, so the answer is about the very file that will
    // be written. This also refuses a FIFO that did open, as one can with O_RDWR or a waiting
    // reader.
    if (::fstat(fd, &info) != 0)
        code = errno;  // NOLINT(bugprone-branch-clone): each failing call leaves its own reason in errno
    else if (!S_ISREG(info.st_mode))
        code = EINVAL;
    else if (!detail::clearNonBlocking(fd) || (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0))
        code = errno;
    if (code != 0) {
        ::close(fd);
        lastError_ = code;
        return -1;
    }
    lastError_ = 0;
    return fd;
}

std::shared_ptr<TextOutputStream> FolderItem::CreateTextFile(std::optional<int> mode)
{
    // O_TRUNC empties an existing file at once, before anything is written.
    const int fd = openForWriting(O_WRONLY | O_CREAT | O_TRUNC, mode);
    return fd < 0 ? nullptr : std::shared_ptr<TextOutputStream>(new TextOutputStream(fd));
}

std::shared_ptr<TextOutputStream> FolderItem::AppendToTextFile(std::optional<int> mode)
{
    // O_APPEND puts each write at the current end of the file, even if another program has added
    // to it since.
    const int fd = openForWriting(O_WRONLY | O_CREAT | O_APPEND, mode);
    return fd < 0 ? nullptr : std::shared_ptr<TextOutputStream>(new TextOutputStream(fd));
}

std::shared_ptr<TextInputStream> FolderItem::OpenAsTextFile() const
{
    if (!usablePath(path_)) {
        lastError_ = EINVAL;
        return nullptr;
    }
    const int fd = detail::openRegularForReading(path_);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    std::string text;
    // The whole file is read here, so the stream works on a copy in memory: later changes on disk
    // do not show, and a large file takes as much memory.
    const bool ok = detail::readToEnd(fd, text);
    // errno is read before close can overwrite it.
    lastError_ = ok ? 0 : errno;
    ::close(fd);
    return ok ? std::shared_ptr<TextInputStream>(new TextInputStream(std::move(text))) : nullptr;
}

std::shared_ptr<TextInputStream> FolderItem::OpenOwnTextFile() const
{
    if (!usablePath(path_)) {
        lastError_ = EINVAL;
        return nullptr;
    }
    const int fd = detail::openOwnRegularForReading(path_);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    std::string text;
    const bool ok = detail::readToEnd(fd, text);
    // As above, the reason must be saved before the descriptor is closed.
    lastError_ = ok ? 0 : errno;
    ::close(fd);
    return ok ? std::shared_ptr<TextInputStream>(new TextInputStream(std::move(text))) : nullptr;
}

std::shared_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool write)
{
    if (write) {
        // Without O_CREAT a missing file is an error, and without O_TRUNC the existing contents
        // are kept.
        const int fd = openForWriting(O_RDWR, std::nullopt);
        return fd < 0 ? nullptr : std::shared_ptr<BinaryStream>(new BinaryStream(fd, true));
    }
    if (!usablePath(path_)) {
        lastError_ = EINVAL;
        return nullptr;
    }
    const int fd = detail::openRegularForReading(path_);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    lastError_ = 0;
    return std::shared_ptr<BinaryStream>(new BinaryStream(fd, false));
}

std::shared_ptr<BinaryStream> FolderItem::OpenRegularFileNoFollow()
{
    if (!usablePath(path_)) {
        lastError_ = EINVAL;
        return nullptr;
    }
    // Uses the folder remembered by setChosenFolder, so that must be called before this for it to
    // count; otherwise the string is empty.
    const int fd = detail::openRegularBelow(chosenFolder_, path_);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    lastError_ = 0;
    return std::shared_ptr<BinaryStream>(new BinaryStream(fd, false));
}

void FolderItem::setChosenFolder(const std::string& folder)
{
    // Normalized like path_, so the two can be compared part by part. An empty string clears the
    // choice.
    chosenFolder_ = folder.empty() ? std::string() : normalized(folder);
}

std::shared_ptr<BinaryStream> FolderItem::CreateBinaryFile(std::optional<int> mode)
{
    const int fd = openForWriting(O_RDWR | O_CREAT | O_TRUNC, mode);
    return fd < 0 ? nullptr : std::shared_ptr<BinaryStream>(new BinaryStream(fd, true));
}

std::shared_ptr<FolderItem> folderItemFromPath(const std::string& path)
{
    if (!usablePath(path))
        return nullptr;
    auto item = std::make_shared<FolderItem>(path);
    // The item itself may be missing, but its parent must be a folder: "/tmp/new" is accepted when
    // "/tmp" exists, "/tmp/x/new" is not when "x" is missing. The root has no parent and passes.
    const std::string parent = parentPath(item->AbsolutePath());
    if (!parent.empty() && !isFolderFollowingLinks(parent))
        return nullptr;
    return item;
}

std::shared_ptr<FolderItem> folderItemFromPath(const std::string& path, FolderItem::Status& status)
{
    // Reset first, so a null result or a missing item never leaves the caller with an earlier
    // status.
    status = {};
    if (!usablePath(path))
        return nullptr;
    auto item = std::make_shared<FolderItem>(path);
    // The look is at the normalized path: a trailing slash would make lstat
    // follow a link.
    if (const auto found = statusOf(item->AbsolutePath())) {
        // The kernel found every folder on the way to an item that is there
        // as a folder, links followed: all that the test below asks.
        status = *found;
        return item;
    }
    // The item is not there, so status stays at its defaults and the parent decides, as in the
    // overload without a status.
    const std::string parent = parentPath(item->AbsolutePath());
    if (!parent.empty() && !isFolderFollowingLinks(parent))
        return nullptr;
    return item;
}

} // namespace framework
