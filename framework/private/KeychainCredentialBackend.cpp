/*
 * Keeps passwords in the system's credential store through QtKeychain jobs and turns what a job
 * reports into a CredentialResult. The blocking calls differ just in job type and in two small
 * callables: one prepares the job before it starts, the other takes data from it on success. They
 * share a helper that turns the asynchronous answer into a return value, while the later read
 * hands its answer to a callback. Both ways need an application object first, as the answer comes
 * through Qt's events.
 */
#include "framework/private/CredentialBackend.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace framework::detail {

namespace {

using Status = CredentialResult::Status;

// A missing item gets its own status, so that a caller can tell it from a store that failed. On
// success the password is still empty here; the reading callers fill it in.
CredentialResult resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return {Status::NotFound, {}, "No such item in the credential store"};
    default:
        return {Status::Failed, {}, "Credential store: " + job.errorString().toStdString()};
    }
}

// The store answers asynchronously; wait for this job's answer only, with a
// deadline. The job deletes itself once it finishes, also after a time-out.
template <class Job, class Configure, class Collect>
CredentialResult run(const std::string& service, const std::string& account, Configure configure, Collect collect)
{
    if (!QCoreApplication::instance())
        return {Status::Failed, {}, "Credential store: no application object"};
    auto* job = new Job(QString::fromStdString(service));
    job->setAutoDelete(true);
    // Without a secure store the job fails rather than keeping the password in plain text.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(account));
    configure(*job);

    // User input is held back while this loop runs, so a click or key cannot start another action
    // in the middle of the call; timers and other events still go through.
    QEventLoop loop;
    bool finished = false;
    // This is what the caller gets if the deadline ends the loop before the lambda below replaces
    // it.
    CredentialResult result{Status::TimedOut, {}, "Credential store: no answer in time"};
    // The lambda refers to locals of this call. With the loop as context object the connection
    // ends when the loop is destroyed, so an answer after the deadline cannot write to variables
    // that are gone.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        finished = true;
        result = resultOf(*job);
        if (result.ok())
            collect(*job, result);
        loop.quit();
    });
    QTimer::singleShot(kAnswerDeadlineMs, &loop, &QEventLoop::quit);
    job->start();
    // A quit() before exec() would be lost, so a job that is done already is not waited for.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

class KeychainCredentialBackend final : public CredentialBackend {
public:
    CredentialResult write(const std::string& service, const std::string& account, const std::string& password) override
    {
        return run<QKeychain::WritePasswordJob>(
            service, account,
            [&](QKeychain::WritePasswordJob& job) { job.setTextData(QString::fromStdString(password)); },
            [](QKeychain::WritePasswordJob&, CredentialResult&) {});
    }

    CredentialResult read(const std::string& service, const std::string& account) override
    {
        return run<QKeychain::ReadPasswordJob>(
            service, account, [](QKeychain::ReadPasswordJob&) {},
            [](QKeychain::ReadPasswordJob& job, CredentialResult& result) {
                result.password = job.textData().toStdString();
            });
    }

    // Without an application object the callback runs before this returns; otherwise it runs when
    // the job finishes. No deadline applies here, and failures reach the callback too.
    void readLater(const std::string& service, const std::string& account, CredentialAnswer answered) override
    {
        if (!QCoreApplication::instance()) {
            answered({Status::Failed, {}, "Credential store: no application object"});
            return;
        }
        // The job deletes itself once it finishes.
        auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service));
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromStdString(account));
        QObject::connect(job, &QKeychain::Job::finished, job, [job, answered = std::move(answered)](QKeychain::Job*) {
            CredentialResult result = resultOf(*job);
            if (result.ok())
                result.password = job->textData().toStdString();
            answered(result);
        });
        job->start();
    }

    CredentialResult remove(const std::string& service, const std::string& account) override
    {
        return run<QKeychain::DeletePasswordJob>(
            service, account, [](QKeychain::DeletePasswordJob&) {},
            [](QKeychain::DeletePasswordJob&, CredentialResult&) {});
    }
};

} // namespace

CredentialBackend& keychainBackend()
{
    // Built at the first call and shared by later callers; it has no fields of its own.
    static KeychainCredentialBackend backend;
    return backend;
}

} // namespace framework::detail
