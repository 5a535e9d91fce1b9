#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mainwindow/SpaceReply.h"
#include "common/UploadFileTypes.h"

namespace framework {
class FolderItem;
}

// What the image list and the launch of a new upload hold to: the image
// limits, the names a scan passes over, the service's fixed texts and the
// messages the photographer sees.
namespace launch {

// A file larger than this is left out (or, in the folder-name mode, refused).
using UploadFileTypes::kMaxImageBytes;

inline constexpr std::string_view kFavouritesRow = "Favourites";
inline constexpr std::string_view kBuildCategoriesRow = "Build Image Categories from Folder Names";

inline constexpr std::string_view kCheckDataUsageFlag = "check_data_usage";
using SpaceReply::kSpaceAvailable;

// The Upload button.
inline constexpr const char* kPleaseLogin =
    "Please login by enetering the Venmarch Plinthway Username and Password above.";
inline constexpr const char* kListEmpty =
    "Please drop some images or image folders you wish to upload and then try again.";
inline constexpr const char* kNoEvent = "Please select an event to which you wish to upload these images.";
inline constexpr const char* kBadFolderName =
    "One or more folders have an invalid character (/) in their name. Please rename and try again!";
inline constexpr const char* kBadFileName =
    "One or more files have an invalid character (/) in their name. Please rename and try again!";
inline constexpr const char* kLineBreakInName =
    "One or more files or folders have a line break in their name, which the upload queue cannot hold. Please "
    "rename them and try again!";
inline constexpr const char* kWhiteSpaceAtNameEnd =
    "The following files have white space at the end of their name, which the upload queue cannot keep: a resume "
    "would take them for other files. Please rename them and try again!";
inline constexpr const char* kIgnoredTooLarge =
    "The following files have been ignored as they are greater than 28MB in size.";
inline constexpr const char* kIgnoredWrongType =
    "The following files have been ignored as they are either not a jpeg or tif file.";
inline constexpr const char* kNoValidFiles = "There are no valid files to upload.";
inline constexpr const char* kSizeUnknown = "Error determining size of files being uploaded.";

// The folder-name mode.
inline constexpr const char* kFolderFilesTooLarge =
    "The following files are greater than 28MB in size. Please delete them and try again.";
inline constexpr const char* kFolderFilesWrongType =
    "The following files are neither jpeg or tiff file formats. Please delete them and try again.";

// The space reply and the folder-name chains.
inline constexpr const char* kNoUploadPermission =
    "The upload permission from Venmarch Plinthway has not arrived. It has been asked for again: please press "
    "Upload once more in a moment.";
using SpaceReply::kNotEnoughSpace;
using SpaceReply::kSpaceCheckFailed;
inline constexpr const char* kCategoryNotCreated = "Error creating New Image Category.";
inline constexpr const char* kCollectionNotCreated = "Error creating New Collection.";

// Desktop helper files that folders carry; never uploaded.
bool isSkippedName(std::string_view name);

// A name the program refuses to upload under: a "/" in the item's name.
bool hasBadCharacter(const framework::FolderItem& item);
// A line break anywhere in the item's path, which could not be written as
// one line of the upload queue.
bool hasLineBreak(const framework::FolderItem& item);
// White space at an end of the item's path (the end of its name), which the
// upload queue's reader trims.
bool hasWhiteSpaceAtEnd(const framework::FolderItem& item);
// The refusal that names such files, each in quotes so that the white space shows.
std::string whiteSpaceRefusal(const std::vector<std::string>& names);

using UploadFileTypes::fileTypeName;
using UploadFileTypes::isImageTypeName;
using UploadFileTypes::isUploadableImage;

using SpaceReply::notEnoughSpaceMessage;
using SpaceReply::refusalMessage;

double megabytes(std::uint64_t bytes);

// The folder the user chose that holds an image the scan found: the folder
// that holds the outermost listed row on the image's path (the image's own
// row, or a listed folder it lies in). The path up to there is the user's
// naming, links and all; below it the image is opened without following a
// link. Empty when no row holds the image any more.
std::string chosenFolderOf(const std::unordered_set<std::string>& rowPaths, const std::string& imagePath);
// The folder that holds a listed item.
std::string folderOfRow(const std::string& rowPath);

// The id in a creation reply: the trimmed reply must be a whole positive
// decimal number, as the service answers a creation.
std::optional<std::int32_t> createdId(std::string_view trimmedReply);

// A warning or refusal followed by the names it is about.
std::string messageWithNames(std::string_view message, const std::vector<std::string>& names);

} // namespace launch
