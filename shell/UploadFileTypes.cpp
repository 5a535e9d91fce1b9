/*
 * Builds the shared file type objects from a constant table and hands them out by position.
 * Initialisation fills an array parallel to the table, the accessors read it, and release empties
 * it again. The array has no lock, so filling and releasing must not overlap with reads.
 */
#include "shell/UploadFileTypes.h"

#include "framework/FileType.h"

#include <array>

namespace {

struct TypeRow {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* macCreator;
};

// Several extensions in one row are separated by semicolons; an empty text means the type has
// none.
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

// These are positions in typeRows, so inserting or moving a row before tiff means changing them
// too.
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

// The vector is a new one, but its pointers share the objects in the array.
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
    // Moving leaves the array entry null, and the local pointer drops its reference at the end of
    // each pass. A type still held elsewhere lives on.
    for (auto& global : types()) {
        auto released = std::move(global);
    }
}
