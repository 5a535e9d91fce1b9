/*
 * Issues signed upload policies and later judges form posts against them. issue() writes the
 * current rules as JSON, encodes that in Base64 and signs the encoded text. verify() recomputes
 * the signature over the policy field it receives, then decodes it, checks the expiry, runs the
 * conditions through a Checker and last looks for fields that no condition named. Limits therefore
 * come from the signed document, while the bucket name comes from the current rules. After
 * construction, the rules and the time offset are used under one mutex.
 */
#include "standin/StoragePolicy.h"

#include "standin/StandinCrypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <utility>

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Form fields that sign the form rather than being signed by it.
bool isExemptField(const std::string& name)
{
    const std::string n = lower(name);
    return n == "file" || n == "policy" || n == "signature" || n == "awsaccesskeyid" || n.rfind("x-ignore-", 0) == 0;
}

// Returns the first non-file field with this name in any letter case, or null. The pointer leads
// into the caller's vector, so it is good only while that vector stays unchanged.
const FormField* findField(const std::vector<FormField>& fields, const std::string& name)
{
    const std::string wanted = lower(name);
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return !f.isFile && lower(f.name) == wanted; });
    return it == fields.end() ? nullptr : &*it;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered over the whole length, so the loop does not end sooner when an
    // early character differs.
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

StorageVerdict conditionFailed(const Json& condition)
{
    return StorageVerdict::refuse(403, "AccessDenied", "Invalid according to Policy: Policy Condition failed: " + condition.dump());
}

StorageVerdict invalidPolicy(const std::string& why)
{
    return StorageVerdict::refuse(400, "InvalidPolicyDocument", "Invalid Policy: " + why);
}

// Holds the state of one verify() call. It refers to the form and the bucket name without copying
// them, so both must outlive it. The covered list grows with the checks and is complete only after
// the last condition has passed.
struct Checker {
    const std::vector<FormField>& fields;
    const std::string& bucket;
    std::int64_t fileSize;
    std::vector<std::string> covered;  // lower-case field names named by a condition

    // An empty verdict status (0) means the condition holds.
    StorageVerdict match(const Json& condition, const std::string& op, std::string field, const std::string& value)
    {
        if (!field.empty() && field.front() == '$')
            field.erase(0, 1);
        // Stored in lower case, so a condition on $Key also covers a form field sent as key.
        covered.push_back(lower(field));
        std::string actual;
        if (lower(field) == "bucket") {
            actual = bucket;
        } else {
            const FormField* f = findField(fields, field);
            if (!f)
                return conditionFailed(condition);
            actual = f->value;
        }
        // Comparing just the first value.size() characters makes a prefix test: with value "up/",
        // "up/a.zip" passes and "up" fails. An empty value matches any text, but a missing form
        // field has already been refused above.
        const bool holds = op == "eq" ? actual == value : actual.compare(0, value.size(), value) == 0;
        return holds ? StorageVerdict{0, {}, {}} : conditionFailed(condition);
    }

    StorageVerdict check(const Json& condition)
    {
        if (condition.is_object()) {
            for (const auto& [name, value] : condition.items()) {
                if (!value.is_string())
                    return invalidPolicy("Condition value must be a string.");
                // Each name in an object is an exact-match condition of its own. It is rebuilt as
                // a one-entry object so that a refusal quotes just the pair that failed.
                auto verdict = match(Json::object({{name, value}}), "eq", name, value.get<std::string>());
                if (verdict.status != 0)
                    return verdict;
            }
            return {0, {}, {}};
        }
        if (!condition.is_array() || condition.size() != 3 || !condition[0].is_string())
            return invalidPolicy("Invalid Condition.");
        const std::string op = lower(condition[0].get<std::string>());
        if (op == "content-length-range") {
            if (!condition[1].is_number_integer() || !condition[2].is_number_integer())
                return invalidPolicy("Invalid content-length-range.");
            // Both ends are inclusive: with 1 and 10, files of 1 and 10 bytes pass, 0 bytes is too
            // small and 11 too large. This condition names no form field, so it adds nothing to
            // covered.
            if (fileSize < condition[1].get<std::int64_t>())
                return StorageVerdict::refuse(400, "EntityTooSmall", "Your proposed upload is smaller than the minimum allowed size");
            if (fileSize > condition[2].get<std::int64_t>())
                return StorageVerdict::refuse(400, "EntityTooLarge", "Your proposed upload exceeds the maximum allowed size");
            return {0, {}, {}};
        }
        if ((op != "eq" && op != "starts-with") || !condition[1].is_string() || !condition[2].is_string())
            return invalidPolicy("Invalid Condition.");
        return match(condition, op, condition[1].get<std::string>(), condition[2].get<std::string>());
    }
};

} // namespace

StorageVerdict StorageVerdict::refuse(int status, std::string code, std::string message)
{
    return StorageVerdict{status, std::move(code), std::move(message)};
}

StoragePolicy::StoragePolicy(std::string accessKeyId, std::string secretKey, PolicyRules rules)
    : accessKeyId_(std::move(accessKeyId)), secretKey_(std::move(secretKey)), rules_(std::move(rules))
{
}

PolicyRules StoragePolicy::rules() const
{
    std::lock_guard lock(mutex_);
    return rules_;
}

// Policies already issued keep their key prefix, size limits and expiry, as those are read from
// the signed document. A new bucket name does affect them: their bucket condition stops matching.
void StoragePolicy::setRules(PolicyRules rules)
{
    std::lock_guard lock(mutex_);
    rules_ = std::move(rules);
}

// Moves the clock that issue() and verify() share, and repeated calls add up. After two calls of
// 30 seconds, a policy issued before them with a 59-second lifetime has expired.
void StoragePolicy::passTime(std::chrono::seconds by)
{
    std::lock_guard lock(mutex_);
    passed_ += by;
}

std::string StoragePolicy::formatExpiration(std::chrono::system_clock::time_point when)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Rounds down even before 1970, where plain division would round towards zero. For ms = -1
    // this gives second -1 and the remainder below gives 999, so the text is
    // 1969-12-31T23:59:59.999Z.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(((ms % 1000) + 1000) % 1000));
    return text;
}

std::optional<std::chrono::system_clock::time_point> StoragePolicy::parseExpiration(const std::string& text)
{
    std::tm utc{};
    int consumed = 0;
    // %n stores the number of characters read and is not counted in the result. Requiring 19 as
    // well as six numbers rejects shortened forms such as 2030-1-2T03:04:05.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour, &utc.tm_min,
                    &utc.tm_sec, &consumed)
            != 6
        || consumed != 19)
        return std::nullopt;
    std::size_t pos = 19;
    int millis = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (digits < 3)
                millis = millis * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales a short fraction up to milliseconds: ".5" was read as 5 and becomes 500. Longer
        // ones were cut to three digits above, so ".123456" stays 123.
        for (; digits < 3; ++digits)
            millis *= 10;
    }
    // Exactly one character may be left, and it must be Z. The length test comes first so that
    // text[pos] is read only when it exists.
    if (pos + 1 != text.size() || text[pos] != 'Z')
        return std::nullopt;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::time_t seconds = timegm(&utc);
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

std::string StoragePolicy::documentFor(const PolicyRules& rules, std::chrono::system_clock::time_point expiration)
{
    Json conditions = Json::array();
    conditions.push_back(Json::object({{"bucket", rules.bucket}}));
    conditions.push_back(Json::array({"starts-with", "$key", rules.keyPrefix}));
    conditions.push_back(Json::object({{"acl", rules.acl}}));
    // These conditions also permit the extra fields: verify() refuses a non-exempt field that no
    // condition names.
    for (const auto& c : rules.otherFields)
        conditions.push_back(Json::array({c.op, "$" + c.field, c.value}));
    conditions.push_back(Json::array({"content-length-range", rules.minBytes, rules.maxBytes}));
    Json document = Json::object();
    document["expiration"] = formatExpiration(expiration);
    document["conditions"] = std::move(conditions);
    return document.dump();
}

IssuedPolicy StoragePolicy::issue(std::chrono::system_clock::time_point now) const
{
    PolicyRules r;
    {
        std::lock_guard lock(mutex_);
        r = rules_;
        now += passed_;
    }
    IssuedPolicy issued;
    issued.document = documentFor(r, now + r.lifetime);
    issued.policy = StandinCrypto::base64Encode(issued.document);
    // Signs the Base64 text and not the JSON, because verify() computes its signature over the
    // policy field as sent, before decoding it.
    issued.signature = sign(issued.policy);
    return issued;
}

std::string StoragePolicy::sign(std::string_view policy) const
{
    return StandinCrypto::base64Encode(StandinCrypto::hmacSha1(secretKey_, policy));
}

StorageVerdict StoragePolicy::verify(const std::vector<FormField>& fields, std::chrono::system_clock::time_point now) const
{
    const auto fileCount = std::count_if(fields.begin(), fields.end(), [](const FormField& f) { return f.isFile; });
    if (fileCount != 1)
        return StorageVerdict::refuse(400, "InvalidArgument", "POST requires exactly one file upload per request.");
    // Exactly one file part was counted above, so back() exists. The size check below and
    // StorageEndpoint::post() also rely on the file being last.
    if (!fields.back().isFile || lower(fields.back().name) != "file")
        return StorageVerdict::refuse(400, "InvalidArgument", "Bucket POST must contain a field named 'file' as the last field of the form.");
    // After this loop the lookups of these four fields can be dereferenced without a null check.
    for (const char* required : {"key", "AWSAccessKeyId", "policy", "signature"}) {
        if (!findField(fields, required))
            return StorageVerdict::refuse(400, "InvalidArgument",
                                          std::string("Bucket POST must contain a field named '") + required
                                              + "'.  If it is specified, please check the order of the fields.");
    }
    if (findField(fields, "AWSAccessKeyId")->value != accessKeyId_)
        return StorageVerdict::refuse(403, "InvalidAccessKeyId", "The AWS Access Key Id you provided does not exist in our records.");

    const std::string& policy = findField(fields, "policy")->value;
    if (!constantTimeEquals(sign(policy), findField(fields, "signature")->value))
        return StorageVerdict::refuse(403, "SignatureDoesNotMatch",
                                      "The request signature we calculated does not match the signature you provided. "
                                      "Check your key and signing method.");

    const auto decoded = StandinCrypto::base64Decode(policy);
    if (!decoded)
        return invalidPolicy("Policy is not valid Base64.");
    const Json document = Json::parse(*decoded, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return invalidPolicy("Invalid JSON.");
    if (!document.contains("expiration") || !document["expiration"].is_string())
        return invalidPolicy("Policy missing expiration.");
    const auto expiration = parseExpiration(document["expiration"].get<std::string>());
    if (!expiration)
        return invalidPolicy("Invalid 'expiration' value: '" + document["expiration"].get<std::string>() + "'");
    if (!document.contains("conditions") || !document["conditions"].is_array())
        return invalidPolicy("Policy missing conditions.");
    {
        std::lock_guard lock(mutex_);
        now += passed_;
    }
    // A policy is still accepted at the exact moment it expires.
    if (now > *expiration)
        return StorageVerdict::refuse(403, "AccessDenied", "Invalid according to Policy: Policy expired.");

    // A named copy, because Checker keeps a reference to the string and rules() returns a
    // temporary.
    const std::string bucket = rules().bucket;
    Checker checker{fields, bucket, static_cast<std::int64_t>(fields.back().value.size()), {}};
    for (const auto& condition : document["conditions"]) {
        auto verdict = checker.check(condition);
        if (verdict.status != 0)
            return verdict;
    }
    for (const auto& f : fields) {
        if (isExemptField(f.name))
            continue;
        // Holding all conditions is not enough: a Content-Type field that no condition names is
        // refused here, since the signed policy says nothing about it.
        if (std::find(checker.covered.begin(), checker.covered.end(), lower(f.name)) == checker.covered.end())
            return StorageVerdict::refuse(403, "AccessDenied", "Invalid according to Policy: Extra input fields: " + f.name);
    }
    return {};
}

} // namespace standin
