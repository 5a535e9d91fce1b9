/*
 * Turns an asynchronous network request into a blocking call. perform starts the thread and sleeps
 * on changed_, while run sends the request and turns its signals into noteProgress calls, each
 * moving the idle deadline, and one closing finish call. mutex_ guards lastProgress_, done_ and
 * result_, which both threads use. On a time-out perform ends the thread's event loop, and run
 * itself then aborts the reply.
 */
#include "framework/private/HttpBlockingRequest.h"

#include "framework/HTTPSocket.h"
#include "framework/private/HttpPostBodyDevice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <memory>

namespace framework {

HttpBlockingRequest::HttpBlockingRequest(HttpRequestSpec spec)
    : spec_(std::move(spec))
{
}

HttpBlockingRequest::~HttpBlockingRequest()
{
    quit();
    wait();
}

HttpBlockingResult HttpBlockingRequest::perform(int idleMilliseconds, int overallMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds idle(idleMilliseconds);
    const Clock::time_point begun = Clock::now();
    const Clock::time_point end =
        overallMilliseconds > 0 ? begun + std::chrono::milliseconds(overallMilliseconds) : Clock::time_point::max();
    bool timedOut = false;
    {
        std::unique_lock lock(mutex_);
        lastProgress_ = begun;
        start();
        while (!done_) {
            // Worked out anew after each wake-up, since progress moves it. With idle 5000 and
            // overall 8000, the first deadline is 5 s; progress at 4 s would move it to 9 s, but
            // the overall end caps it at 8 s.
            const auto deadline = idleMilliseconds > 0 ? std::min(lastProgress_ + idle, end) : end;
            if (deadline == Clock::time_point::max()) {
                changed_.wait(lock);
                continue;
            }
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && !done_) {
                const auto now = Clock::now();
                // Progress may have been noted between the deadline passing and the lock being
                // taken again, so the limits are checked afresh before giving up.
                if (now >= end || (idleMilliseconds > 0 && now >= lastProgress_ + idle)) {
                    timedOut = true;
                    break;
                }
            }
        }
    }
    if (timedOut)
        quit();
    // Waited for outside the lock, because run needs the mutex in finish before it can end.
    wait();

    std::lock_guard lock(mutex_);
    // A response that completed while the time-out struck still counts.
    if (!done_ || (timedOut && result_.errorCode != HTTPSocket::ErrorNone))
        return HttpBlockingResult{HTTPSocket::ErrorTimedOut, {}};
    return result_;
}

void HttpBlockingRequest::noteProgress()
{
    {
        std::lock_guard lock(mutex_);
        lastProgress_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
}

void HttpBlockingRequest::finish(HttpBlockingResult result)
{
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        done_ = true;
    }
    changed_.notify_all();
}

void HttpBlockingRequest::run()
{
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager.setStrictTransportSecurityEnabled(false);
    manager.setAutoDeleteReplies(false);

    // Declared after the manager and before the reply, so that the reply is destroyed first, while
    // the body it reads from still exists.
    auto body = std::make_unique<HttpPostBodyDevice>(spec_.body);
    if (!body->openBody()) {
        finish(HttpBlockingResult{HTTPSocket::ErrorLocalFile, {}});
        return;
    }
    std::unique_ptr<QNetworkReply> reply(sendHttpRequest(manager, spec_, body.get()));
    const auto progress = [this] { noteProgress(); };
    // This object belongs to the thread that created it, so queued slots would wait for that
    // thread's event loop, which perform may be blocking. Direct connections run them here
    // instead.
    connect(reply.get(), &QNetworkReply::socketStartedConnecting, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::encrypted, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::requestSent, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::uploadProgress, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::downloadProgress, this, progress, Qt::DirectConnection);
    connect(reply.get(), &QNetworkReply::finished, this, [this] { quit(); }, Qt::DirectConnection);
    exec();

    if (!reply->isFinished()) {
        // abort emits finished, so the slots are detached first.
        disconnect(reply.get(), nullptr, this, nullptr);
        reply->abort();
        finish(HttpBlockingResult{HTTPSocket::ErrorTimedOut, {}});
        return;
    }
    HttpBlockingResult result;
    if (isCompleteHttpResponse(*reply)) {
        result.errorCode = HTTPSocket::ErrorNone;
        result.content = reply->readAll().toStdString();
    } else {
        result.errorCode = httpErrorCodeFor(reply->error());
    }
    finish(std::move(result));
}

} // namespace framework
