#pragma once

#include <memory>
#include <string>

namespace framework {
class FolderItem;
}

// The names and modes of the working folder in the user's Documents folder
// and of the files the program keeps there.
namespace QueueFiles {

inline constexpr const char* folderName = "VNMPlinthwayUploads";
inline constexpr const char* queueName = "incompleteUploads.txt";
inline constexpr const char* queueTwinName = "incompleteUploads_temp.txt";
inline constexpr const char* rememberMeName = "rememberMe.txt";

// Only the user may read the queue and the remembered login.
inline constexpr int folderMode = 0700;
inline constexpr int fileMode = 0600;

// The working folder in the Documents folder (it need not exist), as every
// reader and writer takes it: nil without a Documents folder, and nil when
// the check at start refused it.
std::shared_ptr<framework::FolderItem> workingFolder();
// The same in a Documents folder the caller has just looked up and found
// there (nil for none), so that a caller who needs both looks once.
std::shared_ptr<framework::FolderItem> workingFolderIn(const std::shared_ptr<framework::FolderItem>& documents);

// At start: an existing working folder of the user's own is made private
// again (an older version left it open to everyone), its two files with it.
// One that is a link or belongs to someone else is not used for the rest of
// the run. Inside it, a queue, temporary twin or remembered login that is a
// link or someone else's is removed unread. The returned text tells the user
// of either (empty when all is well).
std::string secureWorkingFolder();

// At start, before the working folder is looked at: a missing Documents
// folder (a new account has none) is made, so that the working folder can
// be. The returned text tells the user when it cannot be (empty when all is
// well).
std::string makeDocumentsFolder();

} // namespace QueueFiles
