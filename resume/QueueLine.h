#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace framework {
class FolderItem;
}

// One line of the upload queue file as every step of the resume check reads
// it: "event_id=" id, "<sp>collection_id=" or "<sp>cat_id=" id,
// "<sp>imagePath=" path. Fields are split at "<sp>"; a line with fewer than
// three is not usable and yields nothing.
class QueueLine final {
public:
    // The field that names what a line belongs to.
    enum class Key { Event, Collection, Category };

    static QueueLine read(std::string_view line);

    // Whether the line belongs to event, collection or image category `id`:
    // its field of that kind is the key immediately followed by the decimal
    // text of `id` and nothing more, so the lines of 123 never belong to 12.
    // "-1" and "-2" are the event's "Favourites" and "All Images".
    static bool belongsTo(std::string_view line, Key key, std::int32_t id);

    bool usable = false;
    // An id field has a value when it holds "="; the value is the text up to
    // the next "=", read as a whole number.
    bool hasEventValue = false;
    std::int32_t eventId = 0;
    bool hasSecondValue = false;
    std::string secondValue;
    std::int32_t secondId = 0;
    // The middle field names an image category rather than a collection.
    bool isCategory = false;
    // All of the third field after its first "=", trimmed.
    std::string imagePath;
    // The same as the line holds it, untrimmed: the path that was queued.
    std::string queuedPath;

    // The image as a file-system item when it exists and is not a folder.
    // A queued path with white space at an end has none: trimmed, it would
    // name another file than the one queued.
    std::shared_ptr<framework::FolderItem> existingImage() const;
};
