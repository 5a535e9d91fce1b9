/*
 * Runs the requests of one HTTPSocket, one at a time, and raises the owner's events. start takes a
 * connection from the pool and hands it to an HttpTransfer, whose events come back through
 * noteConnected, noteSent, noteReceived and finish. Every abandon raises generation_, and
 * callbacks created for an older value do nothing. Handlers may start another request or destroy
 * this object, so state is settled before they are called. postAndWait shares none of this state
 * and blocks its caller instead.
 */
#include "framework/private/HttpSocketPrivate.h"

#include "framework/Seams.h"

#include "framework/HTTPSocket.h"
#include "framework/private/HttpConnection.h"
#include "framework/private/HttpConnectionPool.h"
#include "framework/private/HttpExchange.h"
#include "framework/private/HttpTransfer.h"

#include <utility>

namespace framework {

HttpSocketPrivate::HttpSocketPrivate(HTTPSocket& owner)
    : owner_(owner)
{
}

HttpSocketPrivate::~HttpSocketPrivate()
{
    // The transfer's events hold a bare pointer to this object, so they must be stopped before it
    // goes.
    abandon();
}

std::string HttpSocketPrivate::postAndWait(const HttpRequestBuild& build, std::chrono::milliseconds idle,
                                           std::chrono::milliseconds overall, bool resendOnStaleConnection,
                                           int& errorCode)
{
    detail::HttpTransferJob job;
    if (const int code = detail::prepareHttpJob(build, std::nullopt, job); code != 0) {
        errorCode = code;
        return {};
    }
    // Never giving up is waiting a week.
    job.timeout = idle.count() > 0 ? idle : std::chrono::milliseconds(std::chrono::hours(24 * 7));
    job.resendOnStaleConnection = resendOnStaleConnection;
    auto connection = detail::HttpConnectionPool::take(detail::httpTargetOf(build.spec));
    // Without a receiver no event is delivered; the outcome and the body are collected through
    // waitUntil.
    const auto transfer = detail::HttpTransfer::start(nullptr, connection, std::move(job), {});
    const auto deadline = overall.count() > 0 ? std::chrono::steady_clock::now() + overall
                                              : std::chrono::steady_clock::time_point::max();
    auto ended = transfer->waitUntil(deadline);
    if (!ended) {
        // Cancelling cuts the connection, which makes a request still under way fail soon rather
        // than run on.
        transfer->cancel();
        // A response that completed while the time-out struck still counts.
        ended = transfer->waitUntil(std::chrono::steady_clock::now());
        if (!ended || !ended->first.complete) {
            errorCode = HTTPSocket::ErrorTimedOut;
            return {};
        }
        // The reply is whole but its connection has been cut, so it must not return to the pool.
        connection.reset();
    }
    // On failure the connection is released with this call and does not go back to the pool.
    if (!ended->first.complete) {
        errorCode = ended->first.errorCode;
        return {};
    }
    detail::HttpConnectionPool::giveBack(std::move(connection));
    errorCode = HTTPSocket::ErrorNone;
    return std::move(ended->second);
}

void HttpSocketPrivate::start(const HttpRequestBuild& build, std::string url, std::optional<std::string> downloadPath,
                              std::chrono::milliseconds timeout, bool resendOnStaleConnection)
{
    // Comes before the new state is set, because it clears busy_ and the download fields and
    // retires the callbacks of the previous request.
    abandon();
    busy_ = true;
    url_ = std::move(url);
    detail::HttpTransferJob job;
    // The socket stays busy until the queued error arrives, just as with a request that was really
    // sent.
    if (const int code = detail::prepareHttpJob(build, downloadPath, job); code != 0) {
        failLater(code);
        return;
    }
    job.timeout = timeout;
    job.resendOnStaleConnection = resendOnStaleConnection;
    // A limit set in Seams replaces the usual one.
    job.downloadLimit = Seams::instance().downloadLimitBytes.value_or(detail::kHttpDownloadLimit);
    if (downloadPath) {
        isDownload_ = true;
        downloadPath_ = *downloadPath;
    }

    connection_ = detail::HttpConnectionPool::take(detail::httpTargetOf(build.spec));

    // Each event checks that its request is still the socket's own: a
    // handler may have abandoned it, or started the next, meanwhile.
    const std::uint64_t generation = generation_;
    detail::HttpTransfer::Events events;
    events.connected = [this, generation] {
        if (generation == generation_)
            noteConnected();
    };
    events.sent = [this, generation](std::int64_t sent, std::int64_t total) {
        if (generation == generation_)
            noteSent(generation, sent, total);
    };
    events.received = [this, generation](const std::string& data, std::int64_t received, std::int64_t total) {
        if (generation == generation_)
            noteReceived(generation, data, received, total);
    };
    events.finished = [this, generation](const detail::HttpTransferOutcome& outcome) {
        if (generation == generation_)
            finish(outcome);
    };
    transfer_ = detail::HttpTransfer::start(this, connection_, std::move(job), std::move(events));
}

void HttpSocketPrivate::abandon()
{
    // Raised even when no transfer exists: an error queued by failLater belongs to no transfer,
    // and only this number can stop it.
    ++generation_;
    // transfer_ is emptied before the cancel, so a repeated call finds nothing left to cut. After
    // finish it is already empty, and the connection is left alone.
    if (const auto transfer = std::exchange(transfer_, nullptr)) {
        transfer->cancel();
        // The connection was cut under the request.
        connection_.reset();
    }
    busy_ = false;
    connectedRaised_ = false;
    content_.clear();
    isDownload_ = false;
    downloadPath_.clear();
}

void HttpSocketPrivate::failLater(int code)
{
    // Asynchronous like every other outcome, so that a handler never runs
    // inside the call that started the request.
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, code] {
            if (generation != generation_)
                return;
            // Makes the socket idle before the handler runs, so the handler can start the next
            // request at once.
            abandon();
            owner_.errorCode_ = code;
            owner_.Error(code);
        },
        Qt::QueuedConnection);
}

void HttpSocketPrivate::noteConnected()
{
    // Called for the connected event and again ahead of all progress, so Connected comes first and
    // only once per request, whichever event arrives first.
    if (connectedRaised_)
        return;
    connectedRaised_ = true;
    owner_.Connected();
}

void HttpSocketPrivate::noteSent(std::uint64_t generation, std::int64_t sent, std::int64_t total)
{
    // A Connected handler may drop the socket.
    const QPointer<HttpSocketPrivate> alive(this);
    noteConnected();
    // alive is tested first, since generation_ is itself a member of the object that may be gone.
    // The number catches a handler that abandoned the request or began another.
    if (!alive || generation != generation_)
        return;
    owner_.SendProgress(sent, total);
}

void HttpSocketPrivate::noteReceived(std::uint64_t generation, const std::string& data, std::int64_t received,
                                     std::int64_t total)
{
    // A Connected handler may drop the socket.
    const QPointer<HttpSocketPrivate> alive(this);
    noteConnected();
    if (!alive || generation != generation_)
        return;
    // Kept before the handler is called, as this object may not survive it. A download's content
    // is not gathered here.
    if (!isDownload_)
        content_ += data;
    owner_.ReceiveProgress(received, total, data);
}

void HttpSocketPrivate::finish(const detail::HttpTransferOutcome& outcome)
{
    // Taken out first: abandon clears the content and the download fields, and a handler may start
    // a request that overwrites url_.
    const std::string url = url_;
    const std::string content = std::move(content_);
    const bool isDownload = isDownload_;
    const std::string downloadPath = downloadPath_;
    // The request is over: its connection serves the next one to go there.
    transfer_.reset();
    // Must come before abandon. With transfer_ already empty, abandon only resets the state and
    // raises the generation, and the connection stays usable in the pool.
    detail::HttpConnectionPool::giveBack(std::exchange(connection_, nullptr));
    abandon();

    const int code = outcome.complete ? HTTPSocket::ErrorNone : outcome.errorCode;
    // The owner's handler is the last step, because it may start a new request or destroy this
    // object.
    owner_.errorCode_ = code;
    if (!outcome.complete)
        owner_.Error(code);
    else if (isDownload)
        owner_.DownloadComplete(url, outcome.status, outcome.headers, downloadPath);
    else
        owner_.PageReceived(url, outcome.status, outcome.headers, content);
}

} // namespace framework
