// The older single-request upload, in which one post to the service's
// upload script carried an image. Nothing starts it any more; the channels'
// unique-name, storage and registration steps replaced it.

#include "jobs/CCFTPUpload.h"

#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/PostBody.h"
#include "framework/Random.h"
#include "framework/Text.h"
#include "common/PluginFunctions.h"
#include "transfer/StorageForm.h"

#include <optional>

namespace {

// The content type below spells this boundary out a second time, so the two constants must change
// together or the receiver can't split the body.
constexpr const char* kLegacyBoundary = "--------0xKhTmLbOuNdArY";
constexpr const char* kLegacyContentType = "multipart/form-data, boundary=--------0xKhTmLbOuNdArY";

// Builds two parts under one field name: the file's name as plain text, then the file itself with
// the given length in its part header.
framework::PostBody legacyBody(const framework::FolderItem& file, std::uint64_t length)
{
    const std::string crlf = "\r\n";
    const std::string delimiter = std::string("--") + kLegacyBoundary + crlf;
    const std::string name = StorageForm::headerFileName(file.Name());
    std::string head = delimiter;
    head += "Content-Disposition: form-data; name=\"spread[image]\"" + crlf + crlf + StorageForm::fieldValue(file.Name())
            + crlf;
    head += delimiter;
    head += "Content-Disposition: form-data; name=\"spread[image]\"; filename=\"" + name + "\"" + crlf;
    head += "Content-Type: image/jpeg" + crlf;
    head += "Content-Length: " + std::to_string(length) + crlf;
    head += "Content-Transfer-Encoding: binary" + crlf + crlf;
    framework::PostBody body(head);
    body.addFile(file.AbsolutePath());
    // The file's bytes bring no line break of their own, so the closing delimiter has to start
    // with one.
    body.addBytes(crlf + "--" + kLegacyBoundary + "--" + crlf + crlf);
    return body;
}

// The first match wins, so favourites outrank the folder flags, and those outrank plain ids: with
// no flag set, category 5 and collection 12 give "&assign_group=5". An empty string still lets the
// image go, unassigned; nullopt, reached when neither id is positive and at least one is negative,
// stops the upload.
std::optional<std::string> legacyAssignment(const CCFTPUpload& job)
{
    using framework::Str;
    if (job.favSelected)
        return "&isFav=1";
    if (job.buildCollectionFromFolders)
        return "&assign_collection=" + Str(job.collectionId);
    if (job.buildCatsFromFolders)
        return "&assign_group=" + Str(job.catId);
    if (job.catId > 0)
        return "&assign_group=" + Str(job.catId);
    if (job.collectionId > 0)
        return "&assign_collection=" + Str(job.collectionId);
    if (job.collectionId == 0 && job.catId == 0)
        return std::string();
    return std::nullopt;
}

// Adds no leading zeros: 5 March 2024, 09:07:03 becomes "5/3/2024 9:7:3".
std::string dateText(const framework::Date& date)
{
    using framework::Str;
    return Str(date.Day()) + "/" + Str(date.Month()) + "/" + Str(date.Year()) + " " + Str(date.Hour()) + ":"
           + Str(date.Minute()) + ":" + Str(date.Second());
}

void legacyUpload(CCFTPUpload& job, const std::shared_ptr<framework::HTTPSocket>& client,
                  const std::shared_ptr<framework::FolderItem>& file, const std::string& address)
{
    // The opened file is used only as a check here, since the body takes the image by its path.
    if (!file || !file->OpenAsBinaryFile(false) || !client || job.hasStopped())
        return;
    client->SetPostContent(legacyBody(*file, file->Length()), kLegacyContentType);
    const auto created = file->CreationDate();
    // An image without a creation date is still sent, with an empty value.
    const std::string date = plugins::EncodeURLComponent(created ? dateText(*created) : std::string());
    const auto assigned = legacyAssignment(job);
    if (!assigned)
        return;
    using plugins::EncodeURLComponent;
    // The address must not carry a query already, and the assignment goes last unencoded because
    // it brings its own "&".
    client->Post(address + "?event_id=" + framework::Str(job.eventId) + "&pg_id=" + EncodeURLComponent(job.accountNo)
                 + "&creation_date=" + date + *assigned);
}

} // namespace

// The flag and the index are ignored; the choice of method alone decides which channel's client
// posts.
void CCFTPUpload::imageData(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool,
                            std::int32_t)
{
    legacyUpload(*this, HTTPSocketUploadImage(), file, address);
}

void CCFTPUpload::imageData1(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool,
                             std::int32_t)
{
    legacyUpload(*this, HTTPSocketUploadImage1(), file, address);
}

void CCFTPUpload::imageData2(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool,
                             std::int32_t)
{
    legacyUpload(*this, HTTPSocketUploadImage2(), file, address);
}

// On 2024-03-05 at 14:07:09 the digits are 20240305140709: 24, 03 and 05, each less one, pick X, C
// and E, then come 140709 and a random number, as in XCE1407094821.
std::string CCFTPUpload::generateUniqueAlbumID()
{
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string digits = framework::ReplaceAll(
        framework::ReplaceAll(framework::ReplaceAll(framework::Date::Now().SQLDateTime(), "-", ""), ":", ""), " ", "");
    // The remainder of a negative number stays negative in C++, hence the added 52: a year ending
    // in 00 gives -1, then 51, the letter z.
    const auto letter = [](int index) {
        // Years past the table's 52 (2053 on, and those ending in 00) wrap round it.
        const int wrapped = ((index % 52) + 52) % 52;
        return kLetters[static_cast<std::size_t>(wrapped)];
    };
    // Reads two digits at a fixed position, which relies on the date text being zero-padded, year
    // first.
    const auto number = [&digits](std::size_t at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
    std::string id;
    id += letter(number(2) - 1);
    id += letter(number(4) - 1);
    id += letter(number(6) - 1);
    id += digits.substr(8, 6);
    framework::Random random;
    // Identifiers made within the same second differ only in this number.
    id += framework::Str(random.InRange(1000, 9999));
    return id;
}
