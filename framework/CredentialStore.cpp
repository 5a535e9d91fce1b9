#include "framework/CredentialStore.h"

#include "framework/Seams.h"
#include "framework/private/CredentialBackend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace framework {

namespace {

std::atomic<bool> inMemory{false};

detail::CredentialBackend& backend()
{
    return inMemory ? detail::inMemoryBackend() : detail::keychainBackend();
}

// One question of passwordLater: the store's answer or the deadline,
// whichever comes first, is the only one given.
struct PendingAnswer final {
    detail::CredentialAnswer answered;
    QPointer<QTimer> deadline;

    void give(const CredentialResult& result)
    {
        if (!answered)
            return;
        auto once = std::exchange(answered, nullptr);
        if (deadline)
            deadline->deleteLater();
        once(result);
    }
};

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

void CredentialStore::passwordLater(const std::string& service, const std::string& account,
                                    std::function<void(const CredentialResult&)> answered)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        answered({CredentialResult::Status::Failed, {}, "Credential store: no application object"});
        return;
    }
    auto pending = std::make_shared<PendingAnswer>();
    pending->answered = std::move(answered);
    // Held by the application, so that a question still open at exit goes with it.
    auto* deadline = new QTimer(app);
    deadline->setSingleShot(true);
    pending->deadline = deadline;
    QObject::connect(deadline, &QTimer::timeout, deadline, [pending] {
        pending->give({CredentialResult::Status::TimedOut, {}, "Credential store: no answer in time"});
    });
    deadline->start(Seams::scaledMilliseconds(detail::kAnswerDeadlineMs));
    backend().readLater(service, account, [pending](const CredentialResult& result) { pending->give(result); });
}

CredentialResult CredentialStore::deletePassword(const std::string& service, const std::string& account)
{
    return backend().remove(service, account);
}

void CredentialStore::useInMemoryStore(bool on)
{
    inMemory = on;
    detail::setInMemoryRefusesWrites(false);
    detail::dropInMemoryHeld();
    // Each switch starts the in-memory store afresh, so that no test finds
    // the passwords an earlier one of the same process kept.
    detail::clearInMemory();
}

void CredentialStore::inMemoryStoreRefusesWrites(bool on)
{
    detail::setInMemoryRefusesWrites(on);
}

void CredentialStore::inMemoryStoreHoldsAnswers(bool on)
{
    detail::setInMemoryHoldsAnswers(on);
}

void CredentialStore::inMemoryStoreAnswersHeld(bool refused)
{
    detail::answerInMemoryHeld(refused);
}

bool CredentialStore::usesInMemoryStore()
{
    return inMemory;
}

} // namespace framework
