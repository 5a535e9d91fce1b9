#pragma once

#include <string>

namespace framework {

struct [[nodiscard]] CredentialResult final {
    enum class Status {
        Ok,
        NotFound,  // no item for that service and account
        Failed,    // the store refused or is not there (message says why)
        TimedOut,  // the store did not answer in time
    };
    Status status = Status::Ok;
    std::string password;  // set by CredentialStore::password on success
    std::string message;

    bool ok() const { return status == Status::Ok; }
};

// Passwords in the platform's credential store (the Secret Service on Linux,
// the Keychain on macOS), one item per service and account; never a
// plain-text file in its place. Calls block until the store answers (it may
// ask the user to unlock it), processing no user input meanwhile.
//
// Tests switch to an in-memory store with useInMemoryStore(true); it starts
// empty and lives until the process ends or it is switched off.
class CredentialStore final {
public:
    CredentialStore() = delete;

    // Replaces the earlier password of that item, if any.
    static CredentialResult setPassword(const std::string& service, const std::string& account,
                                        const std::string& password);
    static CredentialResult password(const std::string& service, const std::string& account);
    // Deleting an item that is not there is no failure: Ok, or NotFound
    // where the store tells the difference.
    static CredentialResult deletePassword(const std::string& service, const std::string& account);

    static void useInMemoryStore(bool on);
    // The in-memory store refuses every save while this is on (off when the
    // store is switched on or off).
    static void inMemoryStoreRefusesWrites(bool on);
    static bool usesInMemoryStore();
};

} // namespace framework
