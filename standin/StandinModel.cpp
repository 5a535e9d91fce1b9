/*
 * Keeps accounts, events, collections, categories, issued names and registrations in plain vectors
 * behind one mutex, and answers questions about them with copies. A public operation locks once
 * and then works through the helpers whose names end in Locked, which expect the lock to be held.
 * An upload passes through in two steps: issueUniqueName() hands out a name and indexes it, and
 * registerUpload() later accepts that name once, after checking it against the other records and
 * the stored object. The mutex is not recursive, so a method that holds it must not call another
 * one that locks.
 */
#include "standin/StandinModel.h"

#include "standin/StandinCrypto.h"
#include "standin/WebEndpoint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace standin {
namespace {

std::string trimmed(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Reads the leading number and ignores what follows, so "2.5.1" counts as 2.5; text that does not
// begin with a number counts as 0.
double parseVersion(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

template <typename Record>
void eraseById(std::vector<Record>& records, int id)
{
    records.erase(std::remove_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; }), records.end());
}

template <typename Record>
std::optional<Record> findById(const std::vector<Record>& records, int id)
{
    const auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    if (it == records.end())
        return std::nullopt;
    return *it;
}

} // namespace

// Both sides of a comparison must go through this: " Ab12 " and "aB12" both become "ab12". Blanks
// inside the number stay.
std::string StandinModel::normalAccountNo(const std::string& accountNo)
{
    return lower(trimmed(accountNo));
}

void StandinModel::reset(const ModelSeed& seed)
{
    std::lock_guard lock(mutex_);
    accounts_ = seed.accounts;
    events_ = seed.events;
    collections_ = seed.collections;
    categories_ = seed.categories;
    version_ = seed.version;
    // The list and its index must be emptied together, since the index holds positions in the
    // list.
    issuedNames_.clear();
    issuedIndex_.clear();
    registrations_.clear();
    reminders_.clear();
    // New ids start above 1000 and above the largest seeded id: seeds up to 40 make the next id
    // 1001, a seeded event 1500 makes it 1501.
    lastId_ = 1000;
    for (const auto& e : events_)
        lastId_ = std::max(lastId_, e.id);
    for (const auto& c : collections_)
        lastId_ = std::max(lastId_, c.id);
    for (const auto& c : categories_)
        lastId_ = std::max(lastId_, c.id);
}

namespace {

// One search for both the const and the changing lookup; the pointer's constness follows from the
// container passed in.
template <typename Accounts>
auto* accountIn(Accounts& accounts, const std::string& accountNo)
{
    const std::string wanted = StandinModel::normalAccountNo(accountNo);
    const auto it = std::find_if(accounts.begin(), accounts.end(),
                                 [&](const Account& a) { return StandinModel::normalAccountNo(a.accountNo) == wanted; });
    // An empty or blank number finds nothing, even if a record's own number were blank. The
    // pointer leads into the vector, so it is good only under the lock and until an account is
    // added or the list is replaced.
    return (wanted.empty() || it == accounts.end()) ? nullptr : &*it;
}

} // namespace

Account* StandinModel::accountLocked(const std::string& accountNo)
{
    return accountIn(accounts_, accountNo);
}

const Account* StandinModel::accountLocked(const std::string& accountNo) const
{
    return accountIn(accounts_, accountNo);
}

// The same limits hold as for an account pointer: use it under the lock and before events_
// changes.
const Event* StandinModel::eventLocked(int id) const
{
    const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.id == id; });
    return it == events_.end() ? nullptr : &*it;
}

int StandinModel::nextIdLocked()
{
    // One sequence for events, collections and categories, so an id of one
    // kind never names a record of another.
    return ++lastId_;
}

StandinModel::LoginOutcome StandinModel::login(const std::string& accountNo, const std::string& password) const
{
    std::lock_guard lock(mutex_);
    // An unknown account and a wrong password give the same answer. Expiry is told only to a
    // caller with the right password, which is compared exactly, with letter case and blanks.
    const Account* account = accountLocked(accountNo);
    if (!account || account->password != password)
        return LoginOutcome::Refused;
    return account->expired ? LoginOutcome::Expired : LoginOutcome::Accepted;
}

SpaceAnswer StandinModel::checkSpace(const std::string& accountNo, double uploadMB) const
{
    std::lock_guard lock(mutex_);
    const Account* account = accountLocked(accountNo);
    if (!account)
        return {};
    // An account over its quota has no free space rather than a negative amount: with 100 MB of
    // quota and 120 MB used, freeMB is 0 and only an upload of 0 MB still fits.
    const double freeMB = std::max(0.0, account->quotaMB - account->usedMB);
    return {true, uploadMB <= freeMB, freeMB};
}

std::optional<Account> StandinModel::findAccount(const std::string& accountNo) const
{
    std::lock_guard lock(mutex_);
    const Account* account = accountLocked(accountNo);
    if (!account)
        return std::nullopt;
    return *account;
}

std::optional<Event> StandinModel::findEvent(int id) const
{
    std::lock_guard lock(mutex_);
    return findById(events_, id);
}

std::optional<Collection> StandinModel::findCollection(int id) const
{
    std::lock_guard lock(mutex_);
    return findById(collections_, id);
}

std::optional<Category> StandinModel::findCategory(int id) const
{
    std::lock_guard lock(mutex_);
    return findById(categories_, id);
}

std::vector<Event> StandinModel::eventsOf(const std::string& accountNo) const
{
    std::lock_guard lock(mutex_);
    // An unknown account gives an empty list, the same as an account without events.
    std::vector<Event> out;
    const Account* account = accountLocked(accountNo);
    if (!account)
        return out;
    const std::string owner = normalAccountNo(account->accountNo);
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                 [&](const Event& e) { return normalAccountNo(e.accountNo) == owner; });
    return out;
}

std::vector<Collection> StandinModel::collectionsOf(int eventId) const
{
    std::lock_guard lock(mutex_);
    std::vector<Collection> out;
    std::copy_if(collections_.begin(), collections_.end(), std::back_inserter(out),
                 [&](const Collection& c) { return c.eventId == eventId; });
    return out;
}

std::vector<Category> StandinModel::categoriesOf(int eventId) const
{
    std::lock_guard lock(mutex_);
    std::vector<Category> out;
    std::copy_if(categories_.begin(), categories_.end(), std::back_inserter(out),
                 [&](const Category& c) { return c.eventId == eventId; });
    return out;
}

// Returns an empty text for a good name and otherwise the message for the client, with `what`
// naming the kind of record. It reads no records, so it needs no lock of its own.
std::string StandinModel::validNameError(const std::string& name, const char* what) const
{
    if (trimmed(name).empty())
        return std::string("Error: please give the ") + what + " a name.";
    // These would break the list replies, which carry names unescaped.
    if (name.find("<sp>") != std::string::npos || name.find("<sep>") != std::string::npos || name.find('\n') != std::string::npos
        || name.find('\r') != std::string::npos)
        return std::string("Error: the ") + what + " name holds characters that are not allowed.";
    // The limit counts bytes of the name as given: surrounding blanks count, and a UTF-8 letter
    // outside ASCII takes more than one.
    if (name.size() > 255)
        return std::string("Error: the ") + what + " name is too long.";
    return {};
}

CreateResult StandinModel::createEvent(const std::string& accountNo, const std::string& name, bool temporary)
{
    std::lock_guard lock(mutex_);
    const Account* account = accountLocked(accountNo);
    if (!account)
        return {0, "Error: account not found."};
    // Checks come before the id is drawn, so a refused request uses up no id and leaves the
    // records as they were.
    if (auto error = validNameError(name, "event"); !error.empty())
        return {0, error};
    Event event;
    event.id = nextIdLocked();
    // The event keeps the account's own spelling of the number, not the one the caller typed.
    event.accountNo = account->accountNo;
    event.name = name;
    event.temporary = temporary;
    events_.push_back(event);
    return {event.id, {}};
}

CreateResult StandinModel::createCollection(int eventId, const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (!eventLocked(eventId))
        return {0, "Error: event not found."};
    if (auto error = validNameError(name, "collection"); !error.empty())
        return {0, error};
    // The reserved names are compared without letter case and outer blanks, so " All Images " is
    // refused too. Any other name is stored exactly as given.
    const std::string l = lower(trimmed(name));
    if (l == "all images" || l == "favourites")
        return {0, "Error: " + trimmed(name) + " is a reserved collection."};
    Collection collection{nextIdLocked(), eventId, name};
    collections_.push_back(collection);
    return {collection.id, {}};
}

CreateResult StandinModel::createCategory(int eventId, const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (!eventLocked(eventId))
        return {0, "Error: event not found."};
    if (auto error = validNameError(name, "image category"); !error.empty())
        return {0, error};
    Category category{nextIdLocked(), eventId, name};
    categories_.push_back(category);
    return {category.id, {}};
}

bool StandinModel::sendLoginReminder(const std::string& email)
{
    std::lock_guard lock(mutex_);
    // An empty address must not match, or it would find the accounts that have no e-mail address.
    const std::string wanted = lower(trimmed(email));
    const bool known = !wanted.empty() && std::any_of(accounts_.begin(), accounts_.end(), [&](const Account& a) {
        return lower(trimmed(a.email)) == wanted;
    });
    // The list keeps the address as the caller spelled it, without outer blanks; asking twice
    // records it twice.
    if (known)
        reminders_.push_back(trimmed(email));
    return known;
}

std::string StandinModel::issueUniqueName()
{
    // Three letters for the date, the time of day and four random digits, the
    // service's own form of a unique base name.
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string stem;
    // The year letter repeats within a century after 52 years: 2025 gives (2025 - 1) % 100 % 52 =
    // 24, which is 'Y', while 2052 gives 'z' and 2053 gives 'A' again.
    stem += kLetters[static_cast<std::size_t>((local.tm_year + 1900 - 1) % 100 % 52)];
    stem += kLetters[static_cast<std::size_t>(local.tm_mon)];
    // Days 1 to 31 map to indexes 0 to 30, 'A' to 'e', which is why the letters need both cases.
    stem += kLetters[static_cast<std::size_t>(local.tm_mday - 1)];
    // Six digits and the terminating zero need seven of the eight bytes.
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
    stem += clock;

    std::lock_guard lock(mutex_);
    std::string name;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto random = StandinCrypto::randomBytes(2);
        const auto value = static_cast<unsigned>((static_cast<unsigned char>(random[0]) << 8) | static_cast<unsigned char>(random[1]));
        // Two random bytes give 0 to 65535; the remainder by 9000 plus 1000 lies between 1000 and
        // 9999, so the number has four digits without padding.
        name = stem + std::to_string(1000 + value % 9000);
        if (!issuedIndex_.count(name))
            break;
    }
    // After 50 taken names the last one is lengthened digit by digit until it is free. Since only
    // a finite number of names has been issued, this ends, and the name is merely longer than
    // usual.
    while (issuedIndex_.count(name))
        name += std::to_string(issuedNames_.size() % 10);
    // The size before the push is the position the new entry gets, so the index must be written
    // first.
    issuedIndex_.emplace(name, issuedNames_.size());
    issuedNames_.push_back(IssuedName{name, false});
    return name;
}

// Checks run from the account down to the stored bytes, and the first one that fails gives the
// reason. No record changes until all have passed, so a refused registration can be corrected and
// sent again under the same name.
RegistrationResult StandinModel::registerUpload(const Registration& registration, const std::optional<StoredObject>& object,
                                                bool addToUsedSpace)
{
    std::lock_guard lock(mutex_);
    Account* account = accountLocked(registration.accountNo);
    if (!account)
        return {false, "account not found"};
    if (account->expired)
        return {false, "account has expired"};
    const Event* event = eventLocked(registration.eventId);
    // An event of another account gets the same answer as one that does not exist.
    if (!event || normalAccountNo(event->accountNo) != normalAccountNo(account->accountNo))
        return {false, "event not found in this account"};
    // An id of 0 means that the upload belongs to no collection; the category below follows the
    // same rule. Any other id must exist and belong to this very event.
    if (registration.collectionId != 0) {
        const auto c = findById(collections_, registration.collectionId);
        if (!c || c->eventId != event->id)
            return {false, "collection not found in this event"};
    }
    if (registration.categoryId != 0) {
        const auto c = findById(categories_, registration.categoryId);
        if (!c || c->eventId != event->id)
            return {false, "image category not found in this event"};
    }
    const auto found = issuedIndex_.find(registration.newName);
    if (found == issuedIndex_.end())
        return {false, "unknown file name"};
    // The position stays right because names are only appended between resets. The pointer is used
    // under the same lock, so no append can move the entry meanwhile.
    IssuedName* const issued = &issuedNames_[found->second];
    if (issued->registered)
        return {false, WebEndpoint::kRegisteredAlready};
    // The caller looks the object up; comparing its key here makes sure it is the one this
    // registration speaks of.
    if (!object || object->key != registration.objectKey)
        return {false, "no stored image under " + registration.objectKey};
    if (object->size != registration.fileSize)
        return {false, "the stored image is " + std::to_string(object->size) + " bytes, not " + std::to_string(registration.fileSize)};

    // From here on the name is spent, and a second registration of it ends at the check above.
    issued->registered = true;
    if (addToUsedSpace)
        account->usedMB += static_cast<double>(registration.fileSize) / (1024.0 * 1024.0);
    registrations_.push_back(registration);
    return {true, {}};
}

VersionRule StandinModel::versionRule() const
{
    std::lock_guard lock(mutex_);
    return version_;
}

void StandinModel::setVersionRule(VersionRule rule)
{
    std::lock_guard lock(mutex_);
    version_ = std::move(rule);
}

int StandinModel::versionAnswer(double version) const
{
    std::lock_guard lock(mutex_);
    // The minimum is tested first because it outranks the latest version. With minimum 3.0 and
    // latest 4.0, version 2.9 gets 2, 3.5 gets 1 and 4.0 gets 0.
    if (version < parseVersion(version_.minimum))
        return 2;
    if (version < parseVersion(version_.latest))
        return 1;
    return 0;
}

void StandinModel::addAccount(Account account)
{
    std::lock_guard lock(mutex_);
    // Nothing is checked for duplicates; lookups take the first account with a matching number.
    accounts_.push_back(std::move(account));
}

void StandinModel::setExpired(const std::string& accountNo, bool expired)
{
    std::lock_guard lock(mutex_);
    // An unknown account is passed over in silence, as in setUsedSpace().
    if (Account* a = accountLocked(accountNo))
        a->expired = expired;
}

void StandinModel::setUsedSpace(const std::string& accountNo, double usedMB)
{
    std::lock_guard lock(mutex_);
    if (Account* a = accountLocked(accountNo))
        a->usedMB = usedMB;
}

void StandinModel::removeEvent(int id)
{
    std::lock_guard lock(mutex_);
    // Collections and categories go with their event, so none is left pointing to an id that is
    // gone. Registrations stay as a record of what was accepted, and the id is not given out again
    // before a reset.
    eraseById(events_, id);
    collections_.erase(std::remove_if(collections_.begin(), collections_.end(), [&](const Collection& c) { return c.eventId == id; }),
                       collections_.end());
    categories_.erase(std::remove_if(categories_.begin(), categories_.end(), [&](const Category& c) { return c.eventId == id; }),
                      categories_.end());
}

void StandinModel::removeCollection(int id)
{
    std::lock_guard lock(mutex_);
    // Later registrations that name this id are refused; those already accepted keep it.
    eraseById(collections_, id);
}

void StandinModel::removeCategory(int id)
{
    std::lock_guard lock(mutex_);
    eraseById(categories_, id);
}

std::vector<Account> StandinModel::accounts() const
{
    // The copy is made under the lock, so a caller can walk it while server threads go on changing
    // the model. The lists below work the same way.
    std::lock_guard lock(mutex_);
    return accounts_;
}

std::vector<Event> StandinModel::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<Collection> StandinModel::collections() const
{
    std::lock_guard lock(mutex_);
    return collections_;
}

std::vector<Category> StandinModel::categories() const
{
    std::lock_guard lock(mutex_);
    return categories_;
}

std::vector<IssuedName> StandinModel::issuedNames() const
{
    std::lock_guard lock(mutex_);
    return issuedNames_;
}

std::vector<Registration> StandinModel::registrations() const
{
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::vector<std::string> StandinModel::remindersSent() const
{
    std::lock_guard lock(mutex_);
    return reminders_;
}

} // namespace standin
