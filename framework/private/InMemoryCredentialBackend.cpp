#include "framework/private/CredentialBackend.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace framework::detail {

namespace {

using Status = CredentialResult::Status;

std::atomic<bool> refusesWrites{false};

class InMemoryCredentialBackend final : public CredentialBackend {
public:
    CredentialResult write(const std::string& service, const std::string& account, const std::string& password) override
    {
        if (refusesWrites)
            return {Status::Failed, {}, "Credential store: the collection is locked"};
        std::lock_guard lock(mutex_);
        items_[{service, account}] = password;
        return {};
    }

    CredentialResult read(const std::string& service, const std::string& account) override
    {
        std::lock_guard lock(mutex_);
        const auto it = items_.find({service, account});
        if (it == items_.end())
            return {Status::NotFound, {}, "No such item in the credential store"};
        return {Status::Ok, it->second, {}};
    }

    CredentialResult remove(const std::string& service, const std::string& account) override
    {
        std::lock_guard lock(mutex_);
        if (items_.erase({service, account}) == 0)
            return {Status::NotFound, {}, "No such item in the credential store"};
        return {};
    }

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
};

} // namespace

void setInMemoryRefusesWrites(bool on)
{
    refusesWrites = on;
}

CredentialBackend& inMemoryBackend()
{
    static InMemoryCredentialBackend backend;
    return backend;
}

} // namespace framework::detail
