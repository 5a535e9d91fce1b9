#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace framework {
class FolderItem;
}

class WindowUpload;

// What the resume check knows of one job it rebuilds from queue lines, in
// the terms of an upload job: an event and one of its collections, image
// categories or built-in collections, and the images still on disk.
struct ResumedJob final {
    std::int32_t eventId = 0;
    bool favSelected = false;
    std::int32_t collectionId = 0;
    std::int32_t catId = 0;
    std::string eventName;
    std::string collectionName;
    std::string categoryName;
    std::vector<std::shared_ptr<framework::FolderItem>> filesToUpload;
};

namespace resume {

// Hands the job over to the uploads window, opening one when none is open,
// and starts it at once.
void startResumedJob(WindowUpload& window, const ResumedJob& job);

} // namespace resume
