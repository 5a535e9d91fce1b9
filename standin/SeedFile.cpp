/*
 * Turns a JSON seed into accounts, events, collections and categories, plus optional version and
 * storage settings. Reading a file leads to parse, which wraps the checked parser and turns JSON
 * exceptions into an error result. The checked parser counts the records first, then fills the
 * lists while an id book notes given ids and the addresses of missing ones. Missing ids are
 * numbered at the end, and only then are collections and categories tied to their events by id.
 */
#include "standin/SeedFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace standin {
namespace {

using Json = nlohmann::json;

// Ids given in the file, and those still to be numbered, in file order.
struct IdBook {
    // One set serves events, collections and categories together, so an id may not be shared even
    // between different kinds of record.
    std::set<int> used;
    std::vector<int*> unnumbered;
    std::string error;

    void take(const Json& j, int& id, const std::string& where)
    {
        if (!j.contains("id")) {
            // The record's id stays 0 until numberTheRest writes through this pointer, so the
            // record must not move before then.
            unnumbered.push_back(&id);
            return;
        }
        // The range is tested as long long before narrowing to int, so a number too large for int
        // is refused and not cut down. The upper limit also leaves room for the ids numbered after
        // it.
        if (!j["id"].is_number_integer() || j["id"].get<long long>() <= 0 || j["id"].get<long long>() > 1'000'000'000) {
            error = where + ": \"id\" must be a positive whole number";
            return;
        }
        id = j["id"].get<int>();
        if (!used.insert(id).second)
            error = where + ": id " + std::to_string(id) + " is used twice";
    }

    void numberTheRest()
    {
        // The set is sorted, so its last element is the highest id. With 1001 and 1003 given, the
        // first missing id becomes 1004; with none given, it becomes 1001.
        int next = used.empty() ? 1000 : *used.rbegin();
        for (int* id : unnumbered)
            *id = ++next;
    }
};

std::string text(const Json& j, const char* name, const std::string& fallback = {})
{
    // A value of another type counts as missing and gives the fallback, without an error.
    return j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : fallback;
}

double number(const Json& j, const char* name, double fallback = 0)
{
    return j.contains(name) && j[name].is_number() ? j[name].get<double>() : fallback;
}

} // namespace

PolicyRules SeedFile::Result::applyTo(PolicyRules rules) const
{
    // Settings the seed left out keep the value the caller passed in.
    if (policyLifetimeSeconds)
        rules.lifetime = std::chrono::seconds(*policyLifetimeSeconds);
    if (keyPrefix)
        rules.keyPrefix = *keyPrefix;
    if (maxFileBytes)
        rules.maxBytes = *maxFileBytes;
    return rules;
}

SeedFile::Result SeedFile::parse(const std::string& jsonText)
{
    try {
        // Calls such as value() throw when an entry is not an object or a field has the wrong
        // type, as with "expired": "yes". The half-filled result is then dropped and only the
        // error is returned.
        return parseChecked(jsonText);
    } catch (const nlohmann::json::exception& e) {
        Result result;
        result.error = std::string("the seed does not have the expected form: ") + e.what();
        return result;
    }
}

SeedFile::Result SeedFile::parseChecked(const std::string& jsonText)
{
    Result result;
    // The last argument turns off exceptions for broken syntax, and the parser returns a discarded
    // value that is tested next.
    const Json root = Json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        result.error = "the seed is not a JSON object";
        return result;
    }
    ModelSeed& seed = result.seed;
    IdBook ids;
    // Records are kept in lists that never grow after this pass, so the id
    // pointers stay valid until they are numbered.
    std::vector<std::pair<const Json*, std::string>> eventJsons;
    const Json accounts = root.value("accounts", Json::array());
    if (!accounts.is_array()) {
        result.error = "\"accounts\" must be a list";
        return result;
    }
    std::size_t eventCount = 0, collectionCount = 0, categoryCount = 0;
    for (const auto& a : accounts) {
        const Json events = a.value("events", Json::array());
        eventCount += events.size();
        for (const auto& e : events) {
            collectionCount += e.value("collections", Json::array()).size();
            categoryCount += e.value("categories", Json::array()).size();
        }
    }
    // These counts must cover every record added below. One push_back beyond them would move the
    // list and leave the noted id pointers dangling.
    seed.events.reserve(eventCount);
    seed.collections.reserve(collectionCount);
    seed.categories.reserve(categoryCount);

    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const Json& a = accounts[i];
        const std::string where = "account " + std::to_string(i + 1);
        if (!a.is_object() || text(a, "accountNo").empty() || text(a, "password").empty()) {
            result.error = where + ": \"accountNo\" and \"password\" are required";
            return result;
        }
        Account account;
        account.accountNo = text(a, "accountNo");
        account.password = text(a, "password");
        account.email = text(a, "email");
        account.quotaMB = number(a, "quotaMB", 1024);
        account.usedMB = number(a, "usedMB", 0);
        account.expired = a.value("expired", false);
        for (const auto& existing : seed.accounts) {
            // Numbers are compared in their normal form, so two spellings that share one count as
            // the same account.
            if (StandinModel::normalAccountNo(existing.accountNo) == StandinModel::normalAccountNo(account.accountNo)) {
                result.error = where + ": account " + account.accountNo + " is given twice";
                return result;
            }
        }
        seed.accounts.push_back(account);

        for (const auto& e : a.value("events", Json::array())) {
            Event event;
            event.accountNo = account.accountNo;
            event.name = text(e, "name");
            event.temporary = e.value("temporary", false);
            seed.events.push_back(event);
            // The id is taken on the stored copy, since the address of the local event would be
            // gone after this round.
            Event& stored = seed.events.back();
            ids.take(e, stored.id, where + ", event \"" + event.name + "\"");
            const std::size_t eventIndex = seed.events.size() - 1;
            for (const auto& c : e.value("collections", Json::array())) {
                seed.collections.push_back(Collection{0, static_cast<int>(eventIndex), text(c, "name")});
                ids.take(c, seed.collections.back().id, where + ", collection \"" + text(c, "name") + "\"");
            }
            for (const auto& c : e.value("categories", Json::array())) {
                seed.categories.push_back(Category{0, static_cast<int>(eventIndex), text(c, "name")});
                ids.take(c, seed.categories.back().id, where + ", image category \"" + text(c, "name") + "\"");
            }
        }
        // The id book does not stop the loops by itself, so its error is picked up once the
        // account's events are done.
        if (!ids.error.empty()) {
            result.error = ids.error;
            return result;
        }
    }
    // Numbering waits until all accounts are read, because a generated id could otherwise clash
    // with one given further down in the file.
    ids.numberTheRest();
    // Collections and categories held their event's index until the events had ids.
    for (auto& c : seed.collections)
        c.eventId = seed.events[static_cast<std::size_t>(c.eventId)].id;
    for (auto& c : seed.categories)
        c.eventId = seed.events[static_cast<std::size_t>(c.eventId)].id;

    if (root.contains("version")) {
        const Json& v = root["version"];
        seed.version.latest = text(v, "latest", seed.version.latest);
        seed.version.minimum = text(v, "minimum", seed.version.minimum);
    }
    if (root.contains("storage")) {
        const Json& s = root["storage"];
        // Storage settings of the wrong type are skipped and stay unset, so applyTo leaves those
        // rules alone.
        if (s.contains("policyLifetimeSeconds") && s["policyLifetimeSeconds"].is_number_integer())
            result.policyLifetimeSeconds = s["policyLifetimeSeconds"].get<std::int64_t>();
        if (s.contains("keyPrefix") && s["keyPrefix"].is_string())
            result.keyPrefix = s["keyPrefix"].get<std::string>();
        if (s.contains("maxFileBytes") && s["maxFileBytes"].is_number_integer())
            result.maxFileBytes = s["maxFileBytes"].get<std::int64_t>();
    }
    // Set last, so each early return above leaves it false.
    result.ok = true;
    return result;
}

SeedFile::Result SeedFile::read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Result result;
        result.error = "cannot read the seed file " + file.string();
        return result;
    }
    std::ostringstream content;
    content << in.rdbuf();
    Result result = parse(content.str());
    // The file name is put in front of the parser's message, so the caller can tell which seed
    // failed.
    if (!result.ok)
        result.error = file.string() + ": " + result.error;
    return result;
}

} // namespace standin
