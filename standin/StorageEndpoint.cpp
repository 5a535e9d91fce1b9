/*
 * Turns one parsed form post into a stored object and a reply. post() asks the policy for a
 * verdict first and touches the object store only once the form is accepted, because the later
 * steps rely on what that check established: a key field exists and the file part comes last. An
 * empty form, a refusal by the policy and a failed store all end in the same XML error document.
 */
#include "standin/StorageEndpoint.h"

#include "standin/StandinCrypto.h"

#include <algorithm>
#include <cctype>

namespace standin {
namespace {

// Works in one pass, so the ampersand of an inserted entity is not escaped again: a&b becomes
// a&amp;b.
std::string xmlEscaped(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const FormField* fieldNamed(const std::vector<FormField>& fields, const char* name)
{
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) {
        // The length test must come first, as this form of std::equal reads as many characters of
        // name as f.name has.
        return !f.isFile && f.name.size() == std::char_traits<char>::length(name)
               && std::equal(f.name.begin(), f.name.end(), name, [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                  });
    });
    return it == fields.end() ? nullptr : &*it;
}

} // namespace

StorageEndpoint::StorageEndpoint(const StoragePolicy& policy, ObjectStore& objects) : policy_(policy), objects_(objects) {}

StorageReply StorageEndpoint::error(int status, const std::string& code, const std::string& message)
{
    StorageReply reply;
    reply.status = status;
    reply.contentType = "application/xml";
    reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + xmlEscaped(code) + "</Code><Message>"
                 + xmlEscaped(message) + "</Message><RequestId>" + StandinCrypto::randomToken(16)
                 + "</RequestId></Error>";
    return reply;
}

StorageReply StorageEndpoint::malformed()
{
    return error(400, "MalformedPOSTRequest", "The body of your POST request is not well-formed multipart/form-data.");
}

StorageReply StorageEndpoint::post(const std::vector<FormField>& fields)
{
    if (fields.empty())
        return malformed();
    const StorageVerdict verdict = policy_.verify(fields);
    if (!verdict.accepted())
        return error(verdict.status, verdict.code, verdict.message);

    // No null check is needed: an accepted verdict means verify() found a non-file field named
    // key.
    const std::string key = fieldNamed(fields, "key")->value;
    const FormField& file = fields.back();
    // A Content-Type field names the object's type; else the file part's own header does.
    const FormField* typeField = fieldNamed(fields, "Content-Type");
    // An empty Content-Type field does not fall back to the file part's header; it gets the
    // default below.
    std::string contentType = typeField ? typeField->value : file.contentType;
    if (contentType.empty())
        contentType = "binary/octet-stream";
    const StoreResult stored = objects_.put(key, file.value, contentType);
    if (!stored.ok)
        return error(400, "InvalidArgument", stored.message);

    StorageReply reply;
    reply.status = 204;
    reply.headers.emplace_back("ETag", "\"" + stored.etag + "\"");
    return reply;
}

} // namespace standin
