#pragma once

#include <memory>
#include <vector>

namespace framework {
class FileType;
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

} // namespace UploadFileTypes

// Creates the eleven types (start-up's module initialisation).
void initializeUploadFileTypes();
// Releases them, in creation order (start-up's release at exit).
void releaseUploadFileTypes();
