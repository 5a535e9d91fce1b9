#pragma once

#include <memory>
#include <string>

namespace framework {

class FolderItem;

// The user's special folders. Each is nil when the platform names none; the
// folder need not exist (callers test Exists). Tests point them elsewhere
// through Seams::documentsFolder, desktopFolder and resourcesFolder.
class StandardFolder final {
public:
    StandardFolder() = delete;

    static std::shared_ptr<FolderItem> Documents();

    struct Made final {
        enum class Status { Exists, Made, Failed, NotNamed };
        Status status = Status::Exists;
        std::string path;     // the folder's absolute path (empty when NotNamed)
        std::string message;  // why it could not be made
        bool ok() const { return status == Status::Exists || status == Status::Made; }
    };
    // Makes the Documents folder where it is missing (a new account has
    // none), with any missing folder above it, as the desktop makes it: a
    // link in its place counts when it names a folder.
    static Made MakeDocuments();

    static std::shared_ptr<FolderItem> Desktop();
    // The application's pictures: its data folder beside the folder that
    // holds the executable (<prefix>/bin/PlinthwayUploader ->
    // <prefix>/share/plinthway-uploader), installed or in the build tree.
    static std::shared_ptr<FolderItem> Resources();
};

} // namespace framework
