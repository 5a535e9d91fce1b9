/*
 * Answers the web requests by looking the path up in a table of member functions and calling the
 * match with the query. A handler reads its parameters as text, parses the numeric ones, asks the
 * model and returns a short plain-text body. Failures are told in that body; the one status set
 * here is 404 for an unknown path. The upload calls also use the other two collaborators:
 * `signature` issues a storage policy, and `newUpload` looks the stored object up under the key it
 * derives before the model registers it.
 */
#include "standin/WebEndpoint.h"

#include "standin/RequestPaths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace standin {
namespace {

std::string param(const Query& q, const char* name)
{
    const auto it = q.find(name);
    return it == q.end() ? std::string() : it->second;
}

// Tells an absent parameter from an empty one, which `param` reports alike; `newUpload` depends on
// the difference.
bool hasParam(const Query& q, const char* name)
{
    return q.find(name) != q.end();
}

std::string trimmed(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// A whole decimal integer, surrounding blanks allowed.
std::optional<long long> parseInteger(const std::string& text)
{
    // The parse must use up the whole trimmed text: " 42 " gives 42 and "-3" gives -3, while
    // "42a", "+5", an empty text and a number too large for the type give nothing.
    const std::string t = trimmed(text);
    long long value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseId(const std::string& text)
{
    const auto v = parseInteger(text);
    // Ids run from 1 to 2,000,000,000, which fits a 32-bit int, so the cast below cannot change
    // the value.
    if (!v || *v <= 0 || *v > 2'000'000'000)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> parseReal(const std::string& text)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Refuses trailing characters, and also "nan", "inf" and overflow such as "1e999", so callers
    // can compare the result without special cases.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

WebReply text(std::string body)
{
    WebReply r;
    r.body = std::move(body);
    return r;
}

// Joins records as id and name: ids 3 and 7 named Ann and Bob give "3<sep>Ann<sp>7<sep>Bob". Each
// record adds at least its id, so a non-empty `out` means a separator is due. No records give an
// empty text.
template <typename Record>
std::string listReply(const std::vector<Record>& records)
{
    std::string out;
    for (const auto& r : records) {
        if (!out.empty())
            out += "<sp>";
        out += std::to_string(r.id) + "<sep>" + r.name;
    }
    return out;
}

// An empty error means success, and the body is then the new id alone.
WebReply created(const CreateResult& result)
{
    return text(result.error.empty() ? std::to_string(result.id) : result.error);
}

} // namespace

// StoragePolicy cannot be copied, so the caller's object is used and must outlive the endpoint. A
// new request needs an entry in this table; `handles` and `answer` both go by it.
WebEndpoint::WebEndpoint(StandinModel& model, const ObjectStore& objects, const StoragePolicy& policy)
    : model_(model),
      objects_(objects),
      policy_(policy),
      handlers_{
          {paths::kPhotographerAjax, &WebEndpoint::photographerAjax},
          {paths::kGetEvents, &WebEndpoint::events},
          {paths::kGetColGroups, &WebEndpoint::collections},
          {paths::kGetCatGroups, &WebEndpoint::categories},
          {paths::kGetSignature, &WebEndpoint::signature},
          {paths::kGetUniqueFileName, &WebEndpoint::uniqueFileName},
          {paths::kNewUpload, &WebEndpoint::newUpload},
          {paths::kGetEventName, &WebEndpoint::eventName},
          {paths::kGetColName, &WebEndpoint::collectionName},
          {paths::kGetCatName, &WebEndpoint::categoryName},
          {paths::kCreateNewEventDashboard, &WebEndpoint::createEventDashboard},
          {paths::kCreateNewEvent, &WebEndpoint::createEvent},
          {paths::kCreateNewCol, &WebEndpoint::createCollection},
          {paths::kCreateNewCat, &WebEndpoint::createCategory},
          {paths::kForgotPassword, &WebEndpoint::forgotPassword},
          {paths::kVersionCheck, &WebEndpoint::versionCheck},
      }
{
}

bool WebEndpoint::handles(const std::string& path) const
{
    return handlers_.count(path) != 0;
}

WebReply WebEndpoint::answer(const std::string& path, const Query& query)
{
    const auto it = handlers_.find(path);
    if (it == handlers_.end()) {
        WebReply r = text("Error: page not found");
        r.status = 404;
        return r;
    }
    return (this->*(it->second))(query);
}

std::string WebEndpoint::objectKeyFor(const std::string& accountNo, int eventId, const std::string& newName,
                                      const std::string& fileName)
{
    // Account "A1", event 12, new name "x9" and file "Photo.JPG" give "A1/event_12/x9.jpg". Only
    // the text after the last dot counts, and a name without a dot serves whole as the extension.
    // The lambda takes unsigned char because tolower is undefined for negative values.
    const auto dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return accountNo + "/event_" + std::to_string(eventId) + "/" + newName + "." + extension;
}

std::string WebEndpoint::formatMB(double mb)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", mb);
    std::string out = buffer;
    // Drops needless decimals: "12.50" becomes "12.5", and "100.00" becomes "100." and then "100".
    // The dot stops the loop, so zeros of the whole part stay.
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

WebReply WebEndpoint::photographerAjax(const Query& q)
{
    const std::string flag = param(q, "flag");
    if (flag == paths::kFlagLogin)
        return login(q);
    if (flag == paths::kFlagDataUsage)
        return dataUsage(q);
    return text("Error: unknown request");
}

WebReply WebEndpoint::login(const Query& q)
{
    switch (model_.login(param(q, "login_username"), param(q, "login_password"))) {
    case StandinModel::LoginOutcome::Accepted:
        return text("1");
    case StandinModel::LoginOutcome::Expired:
        return text(kLoginExpired);
    case StandinModel::LoginOutcome::Refused:
        break;
    }
    // Shared by a refusal and any outcome the switch does not name, so an unexpected value never
    // logs in.
    return text(kLoginRefused);
}

WebReply WebEndpoint::dataUsage(const Query& q)
{
    const auto size = parseReal(param(q, "upload_size"));
    if (!size || *size < 0)
        return text("Error: the upload size is not a number of megabytes.");
    const auto account = model_.findAccount(param(q, "pg_id"));
    if (!account)
        return text("Error: account not found.");
    if (account->expired)
        return text("Error: the account has expired.");
    const SpaceAnswer space = model_.checkSpace(account->accountNo, *size);
    // The body is "true" when the upload fits, otherwise the free megabytes, such as "12.5".
    return text(space.room ? "true" : formatMB(space.freeMB));
}

WebReply WebEndpoint::events(const Query& q)
{
    const std::string accountNo = param(q, "acct_no");
    // Checked first so that an unknown account gets an error, while a known one without events
    // gets an empty list.
    if (!model_.findAccount(accountNo))
        return text("Error: account not found.");
    return text(listReply(model_.eventsOf(accountNo)));
}

WebReply WebEndpoint::collections(const Query& q)
{
    const auto id = parseId(param(q, "event_id"));
    if (!id || !model_.findEvent(*id))
        return text("Error: event not found.");
    return text(listReply(model_.collectionsOf(*id)));
}

WebReply WebEndpoint::categories(const Query& q)
{
    const auto id = parseId(param(q, "event_id"));
    if (!id || !model_.findEvent(*id))
        return text("Error: event not found.");
    return text(listReply(model_.categoriesOf(*id)));
}

WebReply WebEndpoint::signature(const Query&)
{
    const IssuedPolicy issued = policy_.issue();
    // Base64 has no "<", so the separator cannot occur inside either part.
    return text(issued.policy + "<sp>" + issued.signature);
}

WebReply WebEndpoint::uniqueFileName(const Query&)
{
    return text(model_.issueUniqueName());
}

// Parses and checks the whole request before the model is called, so a malformed one registers
// nothing. The first check that fails gives the reason after "UNSUCCESSFUL: ".
WebReply WebEndpoint::newUpload(const Query& q)
{
    const auto fail = [](const std::string& why) { return text("UNSUCCESSFUL: " + why); };
    const auto eventId = parseId(param(q, "eventId"));
    if (!eventId)
        return fail("no event id");
    const std::string newName = param(q, "newName");
    const std::string fileName = param(q, "filename");
    if (newName.empty() || fileName.empty())
        return fail("no file name");
    const auto fileSize = parseInteger(param(q, "filesize"));
    if (!fileSize || *fileSize < 0)
        return fail("no file size");

    Registration r;
    r.accountNo = param(q, "acctNo");
    r.eventId = *eventId;
    r.newName = newName;
    r.fileName = fileName;
    r.fileOrgDate = param(q, "fileOrgDate");
    r.fileSize = static_cast<std::uint64_t>(*fileSize);
    r.favourite = param(q, "isFav") == "1";
    // The collection is optional, but once the parameter is present it must hold a valid id: an
    // empty value is refused, not taken as absent. The category below follows the same rule.
    if (hasParam(q, "assign_collection")) {
        const auto id = parseId(param(q, "assign_collection"));
        if (!id)
            return fail("collection not found in this event");
        r.collectionId = *id;
    }
    if (hasParam(q, "assign_group")) {
        const auto id = parseId(param(q, "assign_group"));
        if (!id)
            return fail("image category not found in this event");
        r.categoryId = *id;
    }
    // The key is rebuilt from the request's own fields, so the file must have been stored under
    // exactly this form to be found.
    r.objectKey = objectKeyFor(r.accountNo, r.eventId, r.newName, r.fileName);
    r.parameters.assign(q.begin(), q.end());

    const RegistrationResult result = model_.registerUpload(r, objects_.find(r.objectKey), param(q, "add_file_size") == "1");
    return result.ok ? text(kRegistered) : fail(result.reason);
}

WebReply WebEndpoint::eventName(const Query& q)
{
    const std::string raw = param(q, "eventId");
    const auto id = parseId(raw);
    const auto event = id ? model_.findEvent(*id) : std::nullopt;
    // A parsed id is echoed in plain form, so " 007 " comes back as 7; text that is no id is
    // echoed trimmed.
    if (!event)
        return text("Error-Event no longer exists-" + (id ? std::to_string(*id) : trimmed(raw)));
    return text(event->name + "-" + std::to_string(event->id));
}

WebReply WebEndpoint::collectionName(const Query& q)
{
    const std::string raw = param(q, "colId");
    const auto id = parseId(raw);
    const auto collection = id ? model_.findCollection(*id) : std::nullopt;
    // Each lookup runs only if the one before succeeded. The reply needs both names, as in
    // "Proofs-5-Wedding-12", so a collection whose event is missing counts as gone too.
    const auto event = collection ? model_.findEvent(collection->eventId) : std::nullopt;
    if (!collection || !event)
        return text("Error-Collection no longer exists-" + (id ? std::to_string(*id) : trimmed(raw)));
    return text(collection->name + "-" + std::to_string(collection->id) + "-" + event->name + "-" + std::to_string(event->id));
}

WebReply WebEndpoint::categoryName(const Query& q)
{
    // The category id also arrives as "colId", the same parameter name that `collectionName`
    // reads.
    const std::string raw = param(q, "colId");
    const auto id = parseId(raw);
    const auto category = id ? model_.findCategory(*id) : std::nullopt;
    const auto event = category ? model_.findEvent(category->eventId) : std::nullopt;
    if (!category || !event)
        return text("Error-Category no longer exists-" + (id ? std::to_string(*id) : trimmed(raw)));
    return text(category->name + "-" + std::to_string(category->id) + "-" + event->name + "-" + std::to_string(event->id));
}

WebReply WebEndpoint::createEventDashboard(const Query& q)
{
    // Only the exact value "1" turns the last argument on; `createEvent` passes false whatever the
    // query says.
    return created(model_.createEvent(param(q, "account"), param(q, "event_name"), param(q, "tempCol") == "1"));
}

WebReply WebEndpoint::createEvent(const Query& q)
{
    return created(model_.createEvent(param(q, "account"), param(q, "event_name"), false));
}

WebReply WebEndpoint::createCollection(const Query& q)
{
    const auto id = parseId(param(q, "event_id"));
    // Only the form of the id is checked here; an error the model returns for it reaches the
    // client through `created`.
    if (!id)
        return text("Error: event not found.");
    return created(model_.createCollection(*id, param(q, "col_name")));
}

WebReply WebEndpoint::createCategory(const Query& q)
{
    const auto id = parseId(param(q, "event_id"));
    if (!id)
        return text("Error: event not found.");
    return created(model_.createCategory(*id, param(q, "col_name")));
}

WebReply WebEndpoint::forgotPassword(const Query& q)
{
    if (model_.sendLoginReminder(param(q, "forgotEmail")))
        return text("1");
    return text("Error: no account is registered with this e-mail address.");
}

WebReply WebEndpoint::versionCheck(const Query& q)
{
    // The version is compared as a number, so "2.10" and "2.1" are the same to the model.
    const auto version = parseReal(param(q, "check_version"));
    if (!version)
        return text("Error: no version given.");
    return text(std::to_string(model_.versionAnswer(*version)));
}

} // namespace standin
