#include "framework/HttpRequestRunner.h"

#include "framework/HTTPSocket.h"
#include "framework/Settings.h"
#include "framework/private/HttpConnection.h"
#include "framework/private/HttpExchange.h"
#include "framework/private/HttpRequestSetup.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace framework {

HttpRequestRunner::HttpRequestRunner()
    : caFile_(Settings::current().caFile)
{
}

HttpRequestRunner::~HttpRequestRunner()
{
    std::lock_guard lock(mutex_);
    // The clients close on a thread of their own: closing one may wait for
    // its peer.
    for (const auto& connection : connections_)
        connection->cut();
}

std::shared_ptr<detail::HttpConnection> HttpRequestRunner::connectionFor(const detail::HttpTarget& target)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [&target](const auto& connection) { return connection->serves(target); });
    if (it != connections_.end())
        return *it;
    // One kept-alive connection per place the requests go; one whose CA
    // file changed serves no more.
    std::erase_if(connections_, [&target](const std::shared_ptr<detail::HttpConnection>& connection) {
        if (connection->target().tls != target.tls || connection->target().host != target.host
            || connection->target().port != target.port)
            return false;
        connection->cut();
        return true;
    });
    auto connection = std::make_shared<detail::HttpConnection>(target);
    connection->lendToCallers();
    connections_.push_back(connection);
    return connection;
}

HttpRequestRunner::Reply HttpRequestRunner::run(const Request& request, const Progress& progress)
{
    Reply reply;
    const HttpClientSettings settings{request.address, request.port, request.proxyAddress, request.proxyPort,
                                      request.secure};
    const HttpRequestBuild build =
        buildHttpRequest(settings, request.post, request.url, request.body, request.contentType, caFile_);
    detail::HttpTransferJob job;
    if (const int code = detail::prepareHttpJob(build, std::nullopt, job); code != 0) {
        reply.errorCode = code;
        return reply;
    }
    job.timeout = std::chrono::milliseconds(std::max(1, request.timeoutMilliseconds));
    job.resendOnStaleConnection = request.resendOnStaleConnection;

    std::shared_ptr<detail::HttpConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(cut_, false)) {
            reply.errorCode = HTTPSocket::ErrorConnection;
            return reply;
        }
        connection = connectionFor(detail::httpTargetOf(build.spec));
        inUse_ = connection;
        cancelled_ = false;
    }

    detail::HttpExchangeHooks hooks;
    hooks.cancelled = &cancelled_;
    if (progress.received)
        hooks.headRead = [&progress](std::int64_t, bool) { progress.received(); };
    if (progress.sent)
        hooks.sent = [&progress](std::int64_t) { progress.sent(); };
    hooks.received = [&reply, &progress](const char* data, std::size_t length) {
        reply.content.append(data, length);
        if (progress.received)
            progress.received();
    };
    const detail::HttpTransferOutcome outcome = detail::runHttpExchange(*connection, job, hooks);

    {
        std::lock_guard lock(mutex_);
        inUse_.reset();
        if (std::exchange(cut_, false) || cancelled_) {
            cancelled_ = false;
            std::erase(connections_, connection);
            reply = Reply();
            reply.errorCode = HTTPSocket::ErrorConnection;
            return reply;
        }
    }
    if (!outcome.complete) {
        reply = Reply();
        reply.errorCode = outcome.errorCode;
        return reply;
    }
    reply.status = outcome.status;
    reply.headers = outcome.headers;
    return reply;
}

void HttpRequestRunner::clearCut()
{
    std::lock_guard lock(mutex_);
    cut_ = false;
}

void HttpRequestRunner::cut()
{
    std::lock_guard lock(mutex_);
    cut_ = true;
    cancelled_ = true;
    if (inUse_)
        inUse_->cut();
}

} // namespace framework
