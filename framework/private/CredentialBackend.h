#pragma once

#include "framework/CredentialStore.h"

#include <string>

namespace framework::detail {

// One place passwords are kept; CredentialStore picks the one in force.
class CredentialBackend {
public:
    virtual ~CredentialBackend() = default;
    virtual CredentialResult write(const std::string& service, const std::string& account,
                                   const std::string& password) = 0;
    virtual CredentialResult read(const std::string& service, const std::string& account) = 0;
    virtual CredentialResult remove(const std::string& service, const std::string& account) = 0;
};

CredentialBackend& keychainBackend();
CredentialBackend& inMemoryBackend();
// Makes the in-memory store refuse to save (as a locked keyring does).
void setInMemoryRefusesWrites(bool on);

} // namespace framework::detail
