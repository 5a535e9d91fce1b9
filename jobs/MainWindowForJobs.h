#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a job reads from the main window and does to it. The main window sits
// above the jobs (it launches them), so they do not see its class: whoever
// makes a job hands it one of these (WindowUpload::forJobs()).
class MainWindowForJobs {
public:
    virtual ~MainWindowForJobs() = default;

    // The upload policy and signature the main window fetched after login.
    struct Permit final {
        std::string policy;
        std::string signature;
    };

    // The open main window's, or nothing while none is open.
    virtual std::optional<Permit> permit() const = 0;

    // What the main window shows: the choice of its last Upload, and the rows
    // its event, collection and image-category menus select, with their tags
    // read as numbers.
    struct Choice final {
        std::int32_t finaleventId = 0;
        std::int32_t finalColId = 0;
        std::int32_t finalCatId = 0;
        bool favColSelected = false;
        bool buildCollectionsfromFolder = false;
        bool buildCatsfromFolder = false;
        int eventRow = -1;
        int collectionRow = -1;
        int categoryRow = -1;
        int eventTag = 0;
        int collectionTag = 0;
        int categoryTag = 0;
    };

    // The open main window's, or nothing while none is open.
    virtual std::optional<Choice> choice() const = 0;

    // Empties the open main window's image list and shows its drop hint again.
    virtual void emptyImageList() = 0;
};
