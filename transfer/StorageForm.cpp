/*
 * Assembles the multipart post as a text head, the streamed image and a closing tail. head() opens
 * with one delimiter line, and each text part ends with the delimiter for the part after it, so
 * the file part's headers can follow the last text part directly. body() puts the same length into
 * the head and the stream, which keeps the announced size and the bytes sent in step.
 */
#include "transfer/StorageForm.h"

#include <utility>

namespace {

constexpr const char* kCrLf = "\r\n";

std::string delimiterLine()
{
    return std::string("--") + StorageForm::kBoundary + kCrLf;
}

// The trailing delimiter already opens the next part, so another part must follow this one.
std::string textPart(const char* name, const std::string& value)
{
    return std::string("Content-Disposition: form-data; name=\"") + name + "\"" + kCrLf + kCrLf
           + StorageForm::fieldValue(value) + kCrLf + delimiterLine();
}

std::string escaped(const std::string& text, bool quote)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (quote && c == '"')
            out += "%22";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string StorageForm::headerFileName(const std::string& name)
{
    return escaped(name, true);
}

std::string StorageForm::fieldValue(const std::string& value)
{
    return escaped(value, false);
}

std::string StorageForm::head(const Fields& fields, std::uint64_t fileLength)
{
    std::string out = delimiterLine();
    out += textPart("Filename", fields.fileName);
    out += textPart("key", fields.key);
    out += textPart("signature", fields.signature);
    out += textPart("policy", fields.policy);
    out += textPart("createFolder", "false");
    out += textPart("fileTypeExts", "*.jpg;*.jpeg;*.tiff;*.tif;");
    out += textPart("acl", "private");
    out += textPart("AWSAccessKeyId", fields.accessKeyId);
    out += std::string("Content-Disposition: form-data; name=\"file\"; filename=\"") + headerFileName(fields.fileName)
           + "\"" + kCrLf;
    // Every image goes as image/jpeg, TIFF files too: the service has always received them so.
    out += std::string("Content-Type: image/jpeg") + kCrLf;
    out += "Content-Length: " + std::to_string(fileLength) + kCrLf;
    out += std::string("Content-Transfer-Encoding: binary") + kCrLf;
    // The empty line ends the part's headers; the image's bytes must come right after it.
    out += kCrLf;
    return out;
}

// The leading line end separates the image's last byte from the closing delimiter, which is marked
// by two more dashes after the boundary.
std::string StorageForm::tail()
{
    return std::string(kCrLf) + "--" + kBoundary + "--" + kCrLf + kCrLf;
}

framework::PostBody StorageForm::body(const Fields& fields, std::shared_ptr<const framework::BinaryStream> image,
                                     std::uint64_t fileLength)
{
    framework::PostBody body(head(fields, fileLength));
    body.addStream(std::move(image), fileLength);
    body.addBytes(tail());
    return body;
}
