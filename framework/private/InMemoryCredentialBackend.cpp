/*
 * Keeps passwords in a map in memory, for the life of the process at most, and lets its caller
 * force refusals and delayed answers. The free functions at the end all act on one shared backend.
 * While answers are held, readLater queues its requests until answerHeld or dropHeld takes them;
 * plain reads are answered at once. mutex_ guards the items and the queue, and callbacks are
 * called outside it.
 */
#include "framework/private/CredentialBackend.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace framework::detail {

namespace {

using Status = CredentialResult::Status;

// Affects write only: reading and removing go on as before. It is atomic because it is read
// without the mutex.
std::atomic<bool> refusesWrites{false};

// A request waiting for its answer. It holds the question, not the password, which is looked up
// only when the answer is given.
struct HeldRead final {
    std::string service;
    std::string account;
    CredentialAnswer answered;
};

class InMemoryCredentialBackend final : public CredentialBackend {
public:
    CredentialResult write(const std::string& service, const std::string& account, const std::string& password) override
    {
        // A password stored earlier under the same key stays as it was.
        if (refusesWrites)
            return {Status::Failed, {}, "Credential store: the collection is locked"};
        std::lock_guard lock(mutex_);
        // Replaces the password if the pair of service and account already has one.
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

    void readLater(const std::string& service, const std::string& account, CredentialAnswer answered) override
    {
        {
            std::lock_guard lock(mutex_);
            if (holdsAnswers_) {
                held_.push_back({service, account, std::move(answered)});
                return;
            }
        }
        // The lock is released by now: read takes the same mutex, and the callback may call back
        // into this backend.
        answered(read(service, account));
    }

    void setHoldsAnswers(bool on)
    {
        // Switching this off does not answer requests already held; they stay queued for
        // answerHeld or dropHeld.
        std::lock_guard lock(mutex_);
        holdsAnswers_ = on;
    }

    void answerHeld(bool refused)
    {
        std::vector<HeldRead> held;
        {
            std::lock_guard lock(mutex_);
            // Taking the whole queue lets callbacks call readLater freely. If holding is still on,
            // their new requests wait for the next call.
            held.swap(held_);
        }
        const CredentialResult refusal{Status::Failed, {}, "Credential store: the user declined to unlock it"};
        // Answered in the order asked. The lookup happens now, so a password written or cleared
        // while the request waited counts.
        for (auto& request : held)
            request.answered(refused ? refusal : read(request.service, request.account));
    }

    void dropHeld()
    {
        // Declared before the lock and so destroyed after it: the dropped callbacks, which are
        // never called, go away with the mutex already free.
        std::vector<HeldRead> held;
        std::lock_guard lock(mutex_);
        held.swap(held_);
        holdsAnswers_ = false;
    }

    void clear()
    {
        // Removes the passwords only; held requests and both switches keep their state.
        std::lock_guard lock(mutex_);
        items_.clear();
    }

    CredentialResult remove(const std::string& service, const std::string& account) override
    {
        std::lock_guard lock(mutex_);
        // A missing item is reported as NotFound rather than as success.
        if (items_.erase({service, account}) == 0)
            return {Status::NotFound, {}, "No such item in the credential store"};
        return {};
    }

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
    bool holdsAnswers_ = false;
    std::vector<HeldRead> held_;
};

InMemoryCredentialBackend& theBackend()
{
    // Created on first use, which the language makes safe when several threads arrive together.
    static InMemoryCredentialBackend backend;
    return backend;
}

} // namespace

void setInMemoryRefusesWrites(bool on)
{
    refusesWrites = on;
}

void setInMemoryHoldsAnswers(bool on)
{
    theBackend().setHoldsAnswers(on);
}

void answerInMemoryHeld(bool refused)
{
    theBackend().answerHeld(refused);
}

void dropInMemoryHeld()
{
    theBackend().dropHeld();
}

void clearInMemory()
{
    theBackend().clear();
}

CredentialBackend& inMemoryBackend()
{
    return theBackend();
}

} // namespace framework::detail
