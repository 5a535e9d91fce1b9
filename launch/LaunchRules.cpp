#include "launch/LaunchRules.h"

#include "framework/FileType.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "shell/UploadFileTypes.h"

#include <array>
#include <limits>

#include <sys/stat.h>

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
    return item.AbsolutePath().find_first_of("\r\n") != std::string::npos;
}

std::string fileTypeName(const framework::FolderItem& item)
{
    const std::string name = item.Name();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string extension = framework::Lowercase(name.substr(dot));
    for (const auto& type : UploadFileTypes::all()) {
        if (!type)
            continue;
        for (const auto& candidate : type->extensionList())
            if (candidate == extension)
                return type->Name();
    }
    return {};
}

bool isImageTypeName(std::string_view typeName)
{
    static constexpr std::array<std::string_view, 4> imageTypes = {"jpeg", "jpg", "tif", "tiff"};
    for (const auto type : imageTypes)
        if (framework::Equals(typeName, type))
            return true;
    return false;
}

bool isUploadableImage(const framework::FolderItem& item)
{
    // Not followed: a link in an image's place is not the image. One look
    // at the item gives its kind and its size.
    struct stat info {};
    if (::lstat(item.AbsolutePath().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return static_cast<std::uint64_t>(info.st_size) <= kMaxImageBytes && isImageTypeName(fileTypeName(item));
}

namespace {

// A plain decimal of sensible length: what the service answers as its free
// space in megabytes.
bool isSpaceFigure(std::string_view text)
{
    constexpr std::size_t kLongestFigure = 20;
    if (text.empty() || text.size() > kLongestFigure)
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

std::string notEnoughSpaceMessage(double totalMB, std::string_view trimmedReply)
{
    const std::string& eol = framework::EndOfLine();
    const std::string head = std::string(kNotEnoughSpace) + eol + eol + "You are trying to upload "
                             + framework::Format(totalMB, "#.##") + "MB";
    if (isSpaceFigure(trimmedReply))
        return head + " but you seem to have only " + std::string(trimmedReply) + "MB of space available.";
    return head + " but the service's answer about the space available could not be read.";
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
