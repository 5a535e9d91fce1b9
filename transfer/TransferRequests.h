#pragma once

#include "common/UploadFileTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace framework {
class FolderItem;
}

// The checks an upload job applies to what the service answers.
namespace transfer {

// A name the service issued may go into a storage key, a form and a query
// only when it is made of letters, digits, '-', '_' and '.'.
bool isSafeServiceName(std::string_view name);

// A registration reply counts only when it says success and not failure.
bool isRegistrationSuccess(std::string_view reply);

// What the service answers when the very name asked about is registered
// already: a registration asked again after its reply was lost.
inline constexpr const char* kRegisteredAlready = "this file is registered already";
bool isRegisteredAlready(std::string_view reply);

// The largest image the program sends, as the scan at Upload allows.
using UploadFileTypes::kMaxImageBytes;

// The registration's address: `path` (the service's web endpoint and its
// registration path), then the query in the service's order. The creation
// date and the file name come encoded; every other value is encoded here,
// once. None when no assignment rule covers the ids (only a negative id gets
// there).
std::optional<std::string> registrationUrl(const std::string& path, bool favourites, bool catsFromFolders,
                                           const std::string& accountNumber, const std::string& eventIdText,
                                           const std::string& creationDate, std::int32_t collection,
                                           std::int32_t category, const std::string& fileSize,
                                           const std::string& fileName, const std::string& uniqueName);

// Day/month/year hour:minute:second, each without leading zeros, as the
// service reads an image's creation date; empty when the file has none.
std::string creationDateText(const framework::FolderItem& image);

// The text after the last "." of a file's name, in lower case (the whole
// name when it has none).
std::string fileExtension(const std::string& fileName);

} // namespace transfer
