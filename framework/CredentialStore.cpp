#include "framework/CredentialStore.h"

#include "framework/private/CredentialBackend.h"

#include <atomic>

namespace framework {

namespace {

std::atomic<bool> inMemory{false};

detail::CredentialBackend& backend()
{
    return inMemory ? detail::inMemoryBackend() : detail::keychainBackend();
}

} // namespace

CredentialResult CredentialStore::setPassword(const std::string& service, const std::string& account,
                                              const std::string& password)
{
    return backend().write(service, account, password);
}

CredentialResult CredentialStore::password(const std::string& service, const std::string& account)
{
    return backend().read(service, account);
}

CredentialResult CredentialStore::deletePassword(const std::string& service, const std::string& account)
{
    return backend().remove(service, account);
}

void CredentialStore::useInMemoryStore(bool on)
{
    inMemory = on;
    detail::setInMemoryRefusesWrites(false);
}

void CredentialStore::inMemoryStoreRefusesWrites(bool on)
{
    detail::setInMemoryRefusesWrites(on);
}

bool CredentialStore::usesInMemoryStore()
{
    return inMemory;
}

} // namespace framework
