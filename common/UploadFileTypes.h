#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {
class FileType;
class FolderItem;
}

// The project's file types, created once at start and released at exit. Only
// folder, jpeg and tiff are read: they are what the image list accepts by
// drag and drop. The others are kept because older project files name them.
namespace UploadFileTypes {

// Each returns the object created at start (not a copy); null before
// initializeUploadFileTypes and after releaseUploadFileTypes.
std::shared_ptr<framework::FileType> folder();
std::shared_ptr<framework::FileType> jpeg();
std::shared_ptr<framework::FileType> tiff();

// All eleven, in creation order (empty entries before start-up).
std::vector<std::shared_ptr<framework::FileType>> all();

// The "28MB" of the messages: the largest image the program takes and sends.
inline constexpr std::uint64_t kMaxImageBytes = 28ULL * 1024 * 1024;

// The name of the project file type whose extensions match the file's
// extension ("jpeg" for photo.JPG), empty when none does.
std::string fileTypeName(const framework::FolderItem& item);
bool isImageTypeName(std::string_view typeName);
// What an upload takes, tested on the item as it is now, whether it comes
// from the scan at Upload or from the queue: a regular file, not a link, of
// an image type, within the size limit.
bool isUploadableImage(const framework::FolderItem& item);

} // namespace UploadFileTypes

// Creates the eleven types (start-up's module initialisation).
void initializeUploadFileTypes();
// Releases them, in creation order (start-up's release at exit).
void releaseUploadFileTypes();
