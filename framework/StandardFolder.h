#pragma once

#include <memory>

namespace framework {

class FolderItem;

// The user's special folders. Each is nil when the platform names none; the
// folder need not exist (callers test Exists). Tests point them elsewhere
// through Seams::documentsFolder, desktopFolder and resourcesFolder.
class StandardFolder final {
public:
    StandardFolder() = delete;

    static std::shared_ptr<FolderItem> Documents();
    static std::shared_ptr<FolderItem> Desktop();
    // The application's pictures: its data folder beside the folder that
    // holds the executable (<prefix>/bin/PlinthwayUploader ->
    // <prefix>/share/plinthway-uploader), installed or in the build tree.
    static std::shared_ptr<FolderItem> Resources();
};

} // namespace framework
