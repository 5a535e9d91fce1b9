#pragma once

#include <memory>
#include <string>
#include <vector>

namespace framework {

class FolderItem;

// The items of one drop, seen one at a time: the drop event hands over the
// first, NextItem moves on to the next. An item carries a file or folder (its
// absolute path) or only a text.
class DragItem final {
public:
    struct Entry {
        std::string path; // empty when the item carries no file or folder
        std::string text;
    };

    explicit DragItem(std::vector<Entry> entries);
    DragItem(const DragItem&) = delete;
    DragItem& operator=(const DragItem&) = delete;

    // A drop of files and folders, given by their absolute paths.
    static std::vector<Entry> fromPaths(const std::vector<std::string>& paths);

    // Moves to the next item; false (and no move) when this was the last.
    bool NextItem();

    bool FolderItemAvailable() const;
    // The absolute path of the current item's file or folder ("" when none).
    const std::string& FolderItemPath() const;
    // The current item as a file item; null when it carries none.
    std::shared_ptr<framework::FolderItem> FolderItem() const;
    bool TextAvailable() const;
    const std::string& Text() const;

    int count() const { return static_cast<int>(entries_.size()); }
    int index() const { return index_; }

private:
    const Entry* current() const;

    std::vector<Entry> entries_;
    int index_ = 0;
};

} // namespace framework
