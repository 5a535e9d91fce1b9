#pragma once

#include "standin/ModelRecords.h"
#include "standin/ObjectStore.h"

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

// Everything the service knows, as a seed file or a test states it.
struct ModelSeed {
    std::vector<Account> accounts;
    std::vector<Event> events;
    std::vector<Collection> collections;
    std::vector<Category> categories;
    VersionRule version;
};

struct CreateResult {
    int id = 0;         // the new record's id when `error` is empty
    std::string error;  // why the service refused
};

struct RegistrationResult {
    bool ok = false;
    std::string reason;  // why the service refused
};

struct SpaceAnswer {
    bool accountKnown = false;
    bool room = false;
    double freeMB = 0;
};

// The service's state: accounts, events with their collections and image
// categories, issued unique names and registered uploads. Each operation is
// one atomic step, since the server answers on many threads while tests read.
class StandinModel final {
public:
    enum class LoginOutcome { Accepted, Refused, Expired };

    StandinModel() = default;
    StandinModel(const StandinModel&) = delete;
    StandinModel& operator=(const StandinModel&) = delete;

    // Replaces every record; issued names and registrations start empty.
    void reset(const ModelSeed& seed);

    LoginOutcome login(const std::string& accountNo, const std::string& password) const;
    SpaceAnswer checkSpace(const std::string& accountNo, double uploadMB) const;
    std::optional<Account> findAccount(const std::string& accountNo) const;
    std::optional<Event> findEvent(int id) const;
    std::optional<Collection> findCollection(int id) const;
    std::optional<Category> findCategory(int id) const;
    std::vector<Event> eventsOf(const std::string& accountNo) const;
    std::vector<Collection> collectionsOf(int eventId) const;
    std::vector<Category> categoriesOf(int eventId) const;

    CreateResult createEvent(const std::string& accountNo, const std::string& name, bool temporary);
    CreateResult createCollection(int eventId, const std::string& name);
    CreateResult createCategory(int eventId, const std::string& name);

    // Records a reminder when an account has this e-mail address.
    bool sendLoginReminder(const std::string& email);

    std::string issueUniqueName();
    // Counts only when the registration names an issued, unregistered name and
    // `object` is the stored object its key leads to, of the registered size.
    RegistrationResult registerUpload(const Registration& registration, const std::optional<StoredObject>& object,
                                      bool addToUsedSpace);

    VersionRule versionRule() const;
    void setVersionRule(VersionRule rule);
    // 0: current; 1: a newer version exists; 2: this version must update.
    int versionAnswer(double version) const;

    // Changes tests make beside the seed.
    void addAccount(Account account);
    void setExpired(const std::string& accountNo, bool expired);
    void setUsedSpace(const std::string& accountNo, double usedMB);
    void removeEvent(int id);
    void removeCollection(int id);
    void removeCategory(int id);

    // Inspection.
    std::vector<Account> accounts() const;
    std::vector<Event> events() const;
    std::vector<Collection> collections() const;
    std::vector<Category> categories() const;
    std::vector<IssuedName> issuedNames() const;
    std::vector<Registration> registrations() const;
    std::vector<std::string> remindersSent() const;

    // Account numbers compare as the service's database does: without letter
    // case and surrounding blanks.
    static std::string normalAccountNo(const std::string& accountNo);

private:
    Account* accountLocked(const std::string& accountNo);
    const Account* accountLocked(const std::string& accountNo) const;
    const Event* eventLocked(int id) const;
    int nextIdLocked();
    std::string validNameError(const std::string& name, const char* what) const;

    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    std::vector<Event> events_;
    std::vector<Collection> collections_;
    std::vector<Category> categories_;
    std::vector<IssuedName> issuedNames_;
    // Where each issued name stands in issuedNames_.
    std::unordered_map<std::string, std::size_t> issuedIndex_;
    std::vector<Registration> registrations_;
    std::vector<std::string> reminders_;
    VersionRule version_;
    int lastId_ = 1000;
};

} // namespace standin
