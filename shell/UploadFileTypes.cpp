#include "shell/UploadFileTypes.h"

namespace UploadFileTypes {

std::shared_ptr<framework::FileType> folder() { return nullptr; }
std::shared_ptr<framework::FileType> jpeg() { return nullptr; }
std::shared_ptr<framework::FileType> tiff() { return nullptr; }
std::vector<std::shared_ptr<framework::FileType>> all() { return {}; }

} // namespace UploadFileTypes

void initializeUploadFileTypes() {}
void releaseUploadFileTypes() {}
