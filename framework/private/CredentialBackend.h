#pragma once

#include "framework/CredentialStore.h"

#include <functional>
#include <string>

namespace framework::detail {

// Long enough for the user to type the keyring's password when the store asks.
inline constexpr int kAnswerDeadlineMs = 120000;

using CredentialAnswer = std::function<void(const CredentialResult&)>;

// One place passwords are kept; CredentialStore picks the one in force.
class CredentialBackend {
public:
    virtual ~CredentialBackend() = default;
    virtual CredentialResult write(const std::string& service, const std::string& account,
                                   const std::string& password) = 0;
    virtual CredentialResult read(const std::string& service, const std::string& account) = 0;
    // Asks without waiting; `answered` runs on the interface thread once the
    // store answers, which may be before this returns.
    virtual void readLater(const std::string& service, const std::string& account, CredentialAnswer answered) = 0;
    virtual CredentialResult remove(const std::string& service, const std::string& account) = 0;
};

CredentialBackend& keychainBackend();
CredentialBackend& inMemoryBackend();
// Makes the in-memory store refuse to save (as a locked keyring does).
void setInMemoryRefusesWrites(bool on);
// Makes it hold back its answers to readLater, and gives the held ones.
void setInMemoryHoldsAnswers(bool on);
void answerInMemoryHeld(bool refused);
// Drops the held answers unanswered.
void dropInMemoryHeld();
// Forgets every item of the in-memory store.
void clearInMemory();

} // namespace framework::detail
