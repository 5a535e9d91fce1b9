/*
 * Keeps a table of file types and answers from it whether a file may be uploaded as an image.
 * initializeUploadFileTypes makes one FileType per row and has to run before the lookups; until
 * then, and after releaseUploadFileTypes, the slots are null and no type name is found.
 * isUploadableImage checks the item on disk first, then passes its name through fileTypeName and
 * isImageTypeName.
 */
#include "common/UploadFileTypes.h"

#include "framework/FileType.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"

#include <array>

#include <sys/stat.h>

namespace {

struct TypeRow {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
};

constexpr std::array<TypeRow, 11> typeRows = {{
    {"psd", ".psd", "psd", "psd"},
    {"pict", ".pict", "pict", "pict"},
    {"folder", "", "fold", "fold"},
    {"jpeg", ".jpg;.jpeg", "jpeg", "jpeg"},
    {"tiff", ".tif;.tiff", "tiff", "tiff"},
    {"TEXT", ".txt;.doc", "TEXT", "TEXT"},
    {"SpecialAny", "", "????", "????"},
    {"pjl", ".pjl", "pjl", "pjl"},
    {"sql", ".sql", "sql", "sql"},
    {"pjx", ".pjx", "fold", "fold"},
    {"pjf", ".pjf", "pjf", "pjf"},
}};

// Positions in typeRows, counted from 0; they have to be adjusted when a row is inserted or moved
// above them.
constexpr std::size_t folderRow = 2;
constexpr std::size_t jpegRow = 3;
constexpr std::size_t tiffRow = 4;

std::array<std::shared_ptr<framework::FileType>, typeRows.size()>& types()
{
    static std::array<std::shared_ptr<framework::FileType>, typeRows.size()> globals;
    return globals;
}

} // namespace

namespace UploadFileTypes {

std::shared_ptr<framework::FileType> folder() { return types()[folderRow]; }
std::shared_ptr<framework::FileType> jpeg() { return types()[jpegRow]; }
std::shared_ptr<framework::FileType> tiff() { return types()[tiffRow]; }

std::vector<std::shared_ptr<framework::FileType>> all()
{
    return {types().begin(), types().end()};
}

} // namespace UploadFileTypes

void initializeUploadFileTypes()
{
    for (std::size_t i = 0; i < typeRows.size(); ++i) {
        const auto& row = typeRows[i];
        auto type = std::make_shared<framework::FileType>();
        types()[i] = type;
        type->setName(row.name);
        type->setExtensions(row.extensions);
        type->setMacType(row.macType);
        type->setMacCreator(row.macCreator);
    }
}

void releaseUploadFileTypes()
{
    for (auto& global : types()) {
        // Moving out leaves the slot null; the type itself goes when its last holder lets go.
        auto released = std::move(global);
    }
}

namespace UploadFileTypes {

std::string fileTypeName(const framework::FolderItem& item)
{
    const std::string name = item.Name();
    // Only the part from the last dot counts: "photo.final.JPG" is looked up as ".jpg", and a name
    // without a dot has no type.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string extension = framework::Lowercase(name.substr(dot));
    // Should two types list the same extension, the earlier row wins.
    for (const auto& type : types()) {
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
    // The limit is inclusive, and an oversized file is turned away before its name is looked at.
    return static_cast<std::uint64_t>(info.st_size) <= kMaxImageBytes && isImageTypeName(fileTypeName(item));
}

} // namespace UploadFileTypes
