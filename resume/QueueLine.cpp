#include "resume/QueueLine.h"

#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "jobs/UploadQueueFile.h"
#include "common/UploadFileTypes.h"

#include <vector>

namespace {

constexpr std::string_view kFieldSeparator = "<sp>";

struct IdValue {
    bool present = false;
    std::string text;
};

IdValue valueOf(const std::string& field)
{
    const int equals = framework::InStrB(field, "=");
    if (equals == 0)
        return {};
    std::string rest = field.substr(static_cast<std::size_t>(equals));
    const int next = framework::InStrB(rest, "=");
    if (next > 0)
        rest.resize(static_cast<std::size_t>(next - 1));
    return {true, rest};
}

std::string_view keyText(QueueLine::Key key)
{
    switch (key) {
    case QueueLine::Key::Event:
        return "event_id=";
    case QueueLine::Key::Collection:
        return "collection_id=";
    case QueueLine::Key::Category:
        return "cat_id=";
    }
    return {};
}

} // namespace

QueueLine QueueLine::read(std::string_view line)
{
    QueueLine out;
    // The image path is everything after the line's first "<sp>imagePath=",
    // so a path that itself holds "<sp>" stays whole; only the ids before it
    // are fields.
    const std::size_t pathStart = UploadQueueFile::imagePathStart(line);
    const std::string_view ids = pathStart == std::string_view::npos ? line : line.substr(0, pathStart);
    std::vector<std::string> fields = framework::Split(ids, kFieldSeparator);
    if (pathStart != std::string_view::npos) {
        if (fields.size() < 3)
            return out;
        fields.resize(2);
        fields.push_back("imagePath=" + std::string(line.substr(pathStart)));
    } else if (fields.size() < 3) {
        return out;
    }
    out.usable = true;

    const IdValue event = valueOf(fields[0]);
    out.hasEventValue = event.present;
    out.eventId = framework::ValInt32(event.text);

    const IdValue second = valueOf(fields[1]);
    out.hasSecondValue = second.present;
    out.secondValue = second.text;
    out.secondId = framework::ValInt32(second.text);
    // Only the middle field's name decides: an image path may well hold "cat_id".
    out.isCategory = framework::InStr(framework::Trim(fields[1]), "cat_id") == 1;

    const std::string& pathField = fields[2];
    const int equals = framework::InStrB(pathField, "=");
    if (equals > 0) {
        out.queuedPath = pathField.substr(static_cast<std::size_t>(equals));
        out.imagePath = framework::Trim(out.queuedPath);
    }
    return out;
}

bool QueueLine::belongsTo(std::string_view line, Key key, std::int32_t id)
{
    const std::vector<std::string> fields = framework::Split(line, kFieldSeparator);
    const std::size_t index = key == Key::Event ? 0 : 1;
    if (fields.size() <= index)
        return false;
    const std::string field = framework::Trim(fields[index]);
    const std::string_view name = keyText(key);
    const int nameLength = framework::Len(name);
    return framework::Equals(framework::Left(field, nameLength), name)
           && framework::Mid(field, nameLength + 1) == framework::Str(id);
}

std::shared_ptr<framework::FolderItem> QueueLine::existingImage() const
{
    if (imagePath.empty() || imagePath != queuedPath)
        return nullptr;
    auto item = framework::folderItemFromPath(imagePath);
    // The queue names what the scan once took; the file there now must pass
    // the scan's rules again, or anything put in its place would be sent.
    if (!item || !UploadFileTypes::isUploadableImage(*item))
        return nullptr;
    return item;
}
