#include "launch/LaunchRules.h"

#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "jobs/UploadQueueFile.h"

#include <limits>

namespace launch {

bool isSkippedName(std::string_view name)
{
    return framework::Contains(name, ".DS_Store") || framework::Contains(name, "Thumbs.db");
}

bool hasBadCharacter(const framework::FolderItem& item)
{
    return item.Name().find('/') != std::string::npos;
}

bool hasLineBreak(const framework::FolderItem& item)
{
    return !UploadQueueFile::fitsOnOneLine(item.AbsolutePath());
}

double megabytes(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

std::optional<std::int32_t> createdId(std::string_view trimmedReply)
{
    if (trimmedReply.empty() || trimmedReply.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : trimmedReply) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string messageWithNames(std::string_view message, const std::vector<std::string>& names)
{
    return std::string(message) + framework::EndOfLine() + framework::EndOfLine() + framework::Join(names, ",");
}

} // namespace launch
