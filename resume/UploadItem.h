#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An event, one of its collections and the images to upload into it. The
// main window keeps a list of these for the resume check, which empties the
// list and never fills it.
class UploadItem final {
public:
    std::int32_t colId = 0;
    std::string colName;
    std::int32_t eventId = 0;
    std::string eventName;
    std::vector<std::string> filesToUpload;
};
