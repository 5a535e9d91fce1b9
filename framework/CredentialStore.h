#pragma once

#include <functional>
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
// ask the user to unlock it), processing no user input meanwhile, except
// passwordLater, which waits for nothing.
//
// Tests switch to an in-memory store with useInMemoryStore(true); it starts
// empty at every switch, on or off, and lives until the process ends or the
// next switch.
class CredentialStore final {
public:
    CredentialStore() = delete;

    // Replaces the earlier password of that item, if any.
    static CredentialResult setPassword(const std::string& service, const std::string& account,
                                        const std::string& password);
    static CredentialResult password(const std::string& service, const std::string& account);
    // The same without waiting: `answered` runs on the interface thread with
    // the store's answer, or with TimedOut once the store has not answered
    // for two minutes (the test seams scale the time), and never twice. A
    // store that has no need to wait may answer before this returns.
    static void passwordLater(const std::string& service, const std::string& account,
                              std::function<void(const CredentialResult&)> answered);
    // Deleting an item that is not there is no failure: Ok, or NotFound
    // where the store tells the difference.
    static CredentialResult deletePassword(const std::string& service, const std::string& account);

    static void useInMemoryStore(bool on);
    // The in-memory store refuses every save while this is on (off when the
    // store is switched on or off).
    static void inMemoryStoreRefusesWrites(bool on);
    // While on, the in-memory store holds back its answers to passwordLater,
    // as a locked store does until the user unlocks it (off, with nothing
    // held, when the store is switched on or off).
    static void inMemoryStoreHoldsAnswers(bool on);
    // Gives the held answers: the stored passwords, or a refusal, as when the
    // user declines to unlock the store.
    static void inMemoryStoreAnswersHeld(bool refused = false);
    static bool usesInMemoryStore();
};

} // namespace framework
