#pragma once

#include <functional>
#include <string>

namespace framework {

// Replacing a file's content so that the file is never lost or half written:
// the new content goes in full into a temporary twin beside the file, is
// flushed to disk and read back, and only then renamed over the file, which
// is one atomic replace. Any failure removes the twin, leaves the file as it
// was and is reported; a success is reported only once the file holds the new
// content. Rewrites in this process run one at a time.
struct [[nodiscard]] RewriteResult final {
    enum class Status {
        Ok,
        TargetMissing,   // the change form found no file to change
        ReadFailed,      // the file's current content could not be read
        TwinUnusable,    // the twin path is taken by a folder, or a stale twin cannot go
        CreateFailed,    // the twin cannot be created
        WriteFailed,     // writing or flushing the twin failed
        VerifyFailed,    // the twin does not hold what was written
        ReplaceFailed,   // the twin could not be renamed over the file
    };
    // What the system said stood in the way, where it is one a user can mend.
    enum class Cause {
        Other,
        DiskFull,      // no space left (or the quota is used up)
        ReadOnly,      // the file system is mounted read-only
        NoPermission,  // the folder or the file may not be written
    };
    Status status = Status::Ok;
    std::string message;  // what failed, with the path and the system's reason
    Cause cause = Cause::Other;

    bool ok() const { return status == Status::Ok; }
};

struct RewriteOptions final {
    // The temporary twin; empty: beside the file, named with "_temp" before
    // its extension ("queue.txt" -> "queue_temp.txt").
    std::string twinPath;
    // The new file's permission bits, applied before it replaces the old one.
    int mode = 0600;
};

// When the rename that replaces the file is made durable: at once (the
// folder is synced before the rewrite reports), or by a later syncFolderOf.
// Until then a power cut may bring back the file's previous content, whole;
// the program's own death never does. With Later, where the file system
// writes a replacing file's data out before the rename itself (ext4 as
// mounted by default), the twin is not flushed before the rename: the file
// system gives the same guarantee.
enum class FolderSync { Now, Later };

// Syncs the folder that holds path, which makes the renames made in it so far
// durable; best effort.
void syncFolderOf(const std::string& path);

// The twin path used when RewriteOptions::twinPath is empty.
std::string defaultTwinPath(const std::string& targetPath);

// Writes content over the file at targetPath (creating it when missing).
RewriteResult rewriteFile(const std::string& targetPath, const std::string& content,
                          const RewriteOptions& options = {});

// What the change form does with a file that does not exist.
enum class IfMissing {
    Fail,    // TargetMissing; nothing is created
    Create,  // the change is applied to an empty content, which makes the file
};

// Applies change to the file's current content (line ends as EndOfLine()) and
// writes the result back, all within one rewrite, so that no other rewrite of
// this process falls between the read and the write. A missing file is
// handled as ifMissing says. Only a regular file of the user's own is read:
// a link in its place or another user's file fails as ReadFailed, unread.
RewriteResult rewriteFile(const std::string& targetPath, const std::string& twinPath,
                          const std::function<std::string(const std::string& current)>& change, int mode = 0600,
                          IfMissing ifMissing = IfMissing::Fail, FolderSync folderSync = FolderSync::Now);

} // namespace framework
