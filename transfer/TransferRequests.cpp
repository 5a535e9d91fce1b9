/*
 * Builds the address that registers an uploaded image and classifies the names and replies the
 * service sends. registrationUrl() gets the image's placement from assignment() and returns
 * nothing when no rule fits, so a caller must check the result before using it. The functions keep
 * no state between calls.
 */
#include "transfer/TransferRequests.h"

#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "common/PluginFunctions.h"

namespace transfer {
namespace {

// Where in the event the image goes, as the query's assignment keys; none
// when no rule covers the ids (only a negative id gets there).
std::optional<std::string> assignment(bool favourites, bool catsFromFolders, std::int32_t collection,
                                      std::int32_t category)
{
    using framework::Str;
    // The order of the rules matters: the first match wins, and for a favourite with a category of
    // zero or more the collection is ignored.
    if (favourites && category == 0)
        return "&isFav=1";
    if (favourites && category > 0)
        return "&isFav=1&assign_group=" + Str(category);
    // Takes the category without checking its range, so it also catches a favourite whose category
    // is negative.
    if (catsFromFolders)
        return "&assign_group=" + Str(category);
    // Collection 7 with category 3 gives "&assign_collection=7&assign_group=3".
    if (collection > 0 && category > 0)
        return "&assign_collection=" + Str(collection) + "&assign_group=" + Str(category);
    // An empty string is still an answer: the address is built without placement keys, unlike the
    // nullopt at the end.
    if (!favourites && collection == 0 && category == 0)
        return std::string();
    if (!favourites && collection == 0 && category > 0)
        return "&assign_group=" + Str(category);
    // A category above zero was handled earlier, so collection 7 with category 0 sends the
    // collection alone.
    if (!favourites && collection > 0)
        return "&assign_collection=" + Str(collection);
    return std::nullopt;
}

} // namespace

bool isSafeServiceName(std::string_view name)
{
    if (name.empty())
        return false;
    // Explicit ASCII ranges keep the test independent of the locale, and refuse separators such as
    // '/', '&' and '%' that would alter a key or query.
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

bool isRegistrationSuccess(std::string_view reply)
{
    // "UNSUCCESSFUL" holds "SUCCESS" too; the service means failure by it.
    return framework::Contains(reply, "SUCCESS") && !framework::Contains(reply, "UNSUCCESSFUL");
}

bool isRegisteredAlready(std::string_view reply)
{
    return framework::Contains(reply, kRegisteredAlready);
}

std::optional<std::string> registrationUrl(const std::string& path, bool favourites, bool catsFromFolders,
                                           const std::string& accountNumber, const std::string& eventIdText,
                                           const std::string& creationDate, std::int32_t collection,
                                           std::int32_t category, const std::string& fileSize,
                                           const std::string& fileName, const std::string& uniqueName)
{
    const auto assigned = assignment(favourites, catsFromFolders, collection, category);
    if (!assigned)
        return std::nullopt;
    using plugins::EncodeURLComponent;
    // The date and file name are joined as passed, since encoding them again would turn "%20" into
    // "%2520". The assignment text brings its own leading "&" or is empty.
    return path + "?add_file_size=1&renameRequired=0&uploadSource=" + "desktopMac" + "&" + "acctNo="
           + EncodeURLComponent(accountNumber) + "&eventId=" + EncodeURLComponent(eventIdText)
           + "&fileOrgDate=" + creationDate + *assigned + "&filesize=" + EncodeURLComponent(fileSize)
           + "&filename=" + fileName + "&newName=" + EncodeURLComponent(uniqueName);
}

std::string creationDateText(const framework::FolderItem& image)
{
    const auto date = image.CreationDate();
    if (!date)
        return {};
    using framework::Str;
    // The fifth of March 2024 at 09:07:02 gives "5/3/2024 9:7:2".
    return Str(date->Day()) + "/" + Str(date->Month()) + "/" + Str(date->Year()) + " " + Str(date->Hour()) + ":"
           + Str(date->Minute()) + ":" + Str(date->Second());
}

std::string fileExtension(const std::string& fileName)
{
    // The field count doubles as the last field's number: "a.b.JPG" has three fields, and the
    // third gives "jpg".
    return framework::Lowercase(framework::NthField(fileName, ".", framework::CountFields(fileName, ".")));
}

} // namespace transfer
