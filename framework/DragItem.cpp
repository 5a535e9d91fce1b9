/*
 * Walks the entries of a drop with an index that starts on the first, so the accessors work before
 * any NextItem. They read through current(), which is null only for an empty drop.
 */
#include "framework/DragItem.h"

#include "framework/FolderItem.h"

#include <utility>

namespace framework {

namespace {
// The accessors return references, so "nothing" needs a string that outlives the call.
const std::string kNothing;
}

DragItem::DragItem(std::vector<Entry> entries)
    : entries_(std::move(entries))
{
}

std::vector<DragItem::Entry> DragItem::fromPaths(const std::vector<std::string>& paths)
{
    std::vector<Entry> entries;
    entries.reserve(paths.size());
    for (const auto& path : paths)
        entries.push_back(Entry{path, {}});
    return entries;
}

const DragItem::Entry* DragItem::current() const
{
    if (index_ < 0 || index_ >= count())
        return nullptr;
    return &entries_[static_cast<std::size_t>(index_)];
}

bool DragItem::NextItem()
{
    // With two entries, index 0 moves to 1; from 1 it stays, and the last item remains readable.
    if (index_ + 1 >= count())
        return false;
    ++index_;
    return true;
}

bool DragItem::FolderItemAvailable() const
{
    const Entry* entry = current();
    return entry && !entry->path.empty();
}

const std::string& DragItem::FolderItemPath() const
{
    const Entry* entry = current();
    return entry ? entry->path : kNothing;
}

bool DragItem::TextAvailable() const
{
    const Entry* entry = current();
    return entry && !entry->text.empty();
}

const std::string& DragItem::Text() const
{
    const Entry* entry = current();
    return entry ? entry->text : kNothing;
}

} // namespace framework

namespace framework {

std::shared_ptr<framework::FolderItem> DragItem::FolderItem() const
{
    const std::string& path = FolderItemPath();
    // folderItemFromPath can also give null, for instance when the parent folder is missing.
    if (path.empty())
        return nullptr;
    return folderItemFromPath(path);
}

} // namespace framework
