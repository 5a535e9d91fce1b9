#pragma once

#include "framework/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace framework {

class BinaryStream;
class TextInputStream;
class TextOutputStream;

// A file-system item addressed by its absolute path; the item need not exist.
// The application holds items as std::shared_ptr<FolderItem>, and an empty
// pointer is "nil": every operation that cannot form an item returns one.
//
// Symbolic links are items of their own, never resolved when listing,
// deleting, renaming or testing the kind of an item: a link to a folder is
// not a Directory, a dangling link Exists, Delete removes the link, and
// Count/Item list the link itself. Reading a file's data and its Length,
// CreationDate and ModificationDate go through a link to the file it names.
// Files are created without following a link in their place.
class FolderItem final {
public:
    // path must be absolute; trailing slashes are dropped.
    explicit FolderItem(const std::string& absolutePath);

    const std::string& AbsolutePath() const { return path_; }
    const std::string& NativePath() const { return path_; }
    // What folderItemFromPath turns back into this item (the absolute path).
    std::string GetSaveInfo() const { return path_; }

    // The last part of the path ("" for the root folder).
    std::string Name() const;
    // Renames the item in place, within its folder, never replacing an
    // existing item; on success this item names the renamed one.
    bool setName(const std::string& newName);

    // The item of that name inside this folder; nil when the name is empty,
    // "." or "..", holds a "/", or this item is not a folder (a link to a
    // folder counts here, so that a linked Documents folder works).
    std::shared_ptr<FolderItem> Child(const std::string& name) const;
    // nil for the root folder.
    std::shared_ptr<FolderItem> Parent() const;

    bool Exists() const;
    bool Directory() const;
    bool IsLink() const;

    // What Exists, Directory, IsLink and Length answer, all from one look at
    // the item (and, for a link, one at what it names), for a caller that
    // asks several of them at once about the item as it stands now. Nothing
    // of it is kept: the next look reads the disk again.
    struct Status final {
        bool exists = false;
        bool directory = false;
        bool link = false;
        std::uint64_t length = 0;

        bool operator==(const Status&) const = default;
    };
    Status CurrentStatus() const;

    // Whether the item itself (a link, not what it names) belongs to the user
    // the program runs as.
    bool OwnedByUser() const;
    bool IsReadable() const;
    bool IsWriteable() const;

    // The size of a file's data in bytes; 0 for folders and missing items.
    std::uint64_t Length() const;
    // When the file was created (its birth time where the file system records
    // one, else its modification time); nullopt when the item is missing.
    std::optional<Date> CreationDate() const;
    std::optional<Date> ModificationDate() const;

    // The permission bits (e.g. 0700); -1 when the item is missing.
    int Permissions() const;
    // Sets them on the item itself; refused for a symbolic link.
    bool setPermissions(int mode);

    // Deletes a file, a symbolic link (not what it names) or an empty folder.
    bool Delete();
    // Makes this item a new folder. Without a mode the folder gets 0777 less
    // the process's umask; with one it gets exactly that mode.
    bool CreateAsFolder(std::optional<int> mode = std::nullopt);
    // The errno of the last operation that failed on this item, 0 after a
    // success.
    int LastErrorCode() const { return lastError_; }

    // The entries of this folder, links included as links, in byte order of
    // their names; Item counts from 1 and gives nil out of range. Count reads
    // the folder; Item indexes what the last Count read, read again when this
    // program has changed the file system since or the folder itself changed.
    int Count() const;
    std::shared_ptr<FolderItem> Item(int index) const;

    // The name of the registered file type whose extensions match this
    // item's name extension (letter case ignored); empty when none does.
    std::string Type() const;
    // Registers a file type for Type: name and extensions as ".jpg;.jpeg".
    static void registerFileType(const std::string& name, const std::string& extensions);
    static void clearFileTypes();

    // A Mac file type code: kept with the item, it has no meaning on this platform.
    const std::string& MacType() const { return macType_; }
    void setMacType(std::string code) { macType_ = std::move(code); }

    // Opens the item with the desktop's default application (see Launcher).
    bool Launch(bool activate = true) const;

    // Text files (UTF-8). CreateTextFile makes a new file or empties an
    // existing one; with a mode the file gets exactly that mode, without one
    // 0666 less the umask. nil when the file cannot be opened.
    std::shared_ptr<TextOutputStream> CreateTextFile(std::optional<int> mode = std::nullopt);
    std::shared_ptr<TextOutputStream> AppendToTextFile(std::optional<int> mode = std::nullopt);
    std::shared_ptr<TextInputStream> OpenAsTextFile() const;
    // The same for a file that another user could have put in place: only a
    // regular file at the path itself that belongs to the user the program
    // runs as is read. A link in its place (ELOOP), another user's file
    // (EPERM) or anything but a regular file gives nil, unread.
    std::shared_ptr<TextInputStream> OpenOwnTextFile() const;

    // Binary files: read-only, or for reading and writing an existing file.
    std::shared_ptr<BinaryStream> OpenAsBinaryFile(bool write = false);
    std::shared_ptr<BinaryStream> CreateBinaryFile(std::optional<int> mode = std::nullopt);
    // Read-only, and only when the path names a regular file with no
    // symbolic link on its way below ChosenFolder (anywhere, when none is
    // set): a link in the file's place or on its way (ELOOP), a path outside
    // the chosen folder (EINVAL) or anything but a regular file (EINVAL,
    // EISDIR) gives nil. What is then read is what the descriptor holds,
    // whatever happens to the path afterwards.
    std::shared_ptr<BinaryStream> OpenRegularFileNoFollow();
    // The folder the user chose that holds this item (a dropped or chosen
    // folder, or the folder of a file dropped itself): the path up to it is
    // taken as the user named it, links and all; below it
    // OpenRegularFileNoFollow follows none. Kept with the item, like MacType.
    const std::string& ChosenFolder() const { return chosenFolder_; }
    void setChosenFolder(const std::string& folder);

private:
    struct Listing;

    int openForWriting(int flags, std::optional<int> mode);

    std::string path_;
    std::string macType_;
    std::string chosenFolder_;
    mutable int lastError_ = 0;
    mutable std::shared_ptr<Listing> listing_;
};

// The item for an absolute path; nil for an empty or relative path and when
// the folder that would hold the item does not exist.
std::shared_ptr<FolderItem> folderItemFromPath(const std::string& path);
// The same item, and its CurrentStatus from the same look at the disk: an
// item that is there proves its folder, so most paths cost one look.
std::shared_ptr<FolderItem> folderItemFromPath(const std::string& path, FolderItem::Status& status);

} // namespace framework
