/*
 * Judges names and paths for the upload scan, finds the folder an image was chosen through, reads
 * creation ids and builds message texts. It keeps no state and shows nothing itself. The
 * line-break and white-space tests ask UploadQueueFile, so they follow the queue file's own rules.
 */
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

std::string folderOfRow(const std::string& rowPath)
{
    const std::size_t slash = rowPath.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For "/x.jpg" the cut would leave an empty string, which callers read as no folder.
    return slash == 0 ? std::string("/") : rowPath.substr(0, slash);
}

std::string chosenFolderOf(const std::unordered_set<std::string>& rowPaths, const std::string& imagePath)
{
    // Shortest prefix first, so the outermost row wins: with rows "/a/b" and "/a/b/c",
    // "/a/b/c/x.jpg" gives "/a". Starting at 1 skips the leading slash.
    for (std::size_t slash = imagePath.find('/', 1); slash != std::string::npos; slash = imagePath.find('/', slash + 1))
        if (rowPaths.count(imagePath.substr(0, slash)) > 0)
            return folderOfRow(imagePath.substr(0, slash));
    // The loop tests only what precedes a slash, so the image's own row is looked up here.
    return rowPaths.count(imagePath) > 0 ? folderOfRow(imagePath) : std::string();
}

bool hasWhiteSpaceAtEnd(const framework::FolderItem& item)
{
    return !UploadQueueFile::readsBackWhole(item.AbsolutePath());
}

std::string whiteSpaceRefusal(const std::vector<std::string>& names)
{
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const auto& name : names)
        quoted.push_back("\"" + name + "\"");
    return messageWithNames(kWhiteSpaceAtNameEnd, quoted);
}

double megabytes(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

std::optional<std::int32_t> createdId(std::string_view trimmedReply)
{
    // Ten digits fit the largest int32, 2147483647, and cannot overflow the 64-bit sum below.
    if (trimmedReply.empty() || trimmedReply.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : trimmedReply) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Ten digits can still be too many: "3000000000" ends here, as does "0".
    if (value <= 0 || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string messageWithNames(std::string_view message, const std::vector<std::string>& names)
{
    return std::string(message) + framework::EndOfLine() + framework::EndOfLine() + framework::Join(names, ",");
}

} // namespace launch
