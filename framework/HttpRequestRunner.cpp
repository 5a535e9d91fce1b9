#include "framework/HttpRequestRunner.h"

#include "framework/HTTPSocket.h"
#include "framework/Settings.h"
#include "framework/private/HttpConnection.h"
#include "framework/private/HttpExchange.h"
#include "framework/private/HttpRequestSetup.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace framework {

// What a request's URL comes to with its client's settings: the URL parsed
// and checked, and the place it goes to. A worker sends to the same few URLs
// again and again (a channel's names and posts), and parsing them anew was
// much of a small request's own cost, so the runner keeps the last few.
struct HttpRequestRunner::Resolved final {
    bool post = true;
    std::string url;
    HttpClientSettings settings;
    // Without the body and its type, which are the request's own.
    HttpRequestBuild build;
    detail::HttpTarget target;

    bool matches(const Request& request) const
    {
        return request.post == post && request.url == url && request.address == settings.address
               && request.port == settings.port && request.proxyAddress == settings.proxyAddress
               && request.proxyPort == settings.proxyPort && request.secure == settings.secure;
    }
};

namespace {

// Enough for the kinds of request a worker alternates between.
constexpr std::size_t kResolvedKept = 4;

} // namespace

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

const HttpRequestRunner::Resolved& HttpRequestRunner::resolve(const Request& request)
{
    const auto known = std::find_if(resolved_.begin(), resolved_.end(),
                                     [&request](const auto& resolved) { return resolved->matches(request); });
    if (known != resolved_.end()) {
        std::rotate(resolved_.begin(), known, std::next(known));
        return *resolved_.front();
    }
    auto resolved = std::make_unique<Resolved>();
    resolved->post = request.post;
    resolved->url = request.url;
    resolved->settings = {request.address, request.port, request.proxyAddress, request.proxyPort, request.secure};
    resolved->build = buildHttpRequest(resolved->settings, request.post, request.url, PostBody(), {}, caFile_);
    if (resolved->build.errorCode == 0)
        resolved->target = detail::httpTargetOf(resolved->build.spec);
    if (resolved_.size() >= kResolvedKept)
        resolved_.pop_back();
    resolved_.insert(resolved_.begin(), std::move(resolved));
    return *resolved_.front();
}

HttpRequestRunner::Reply HttpRequestRunner::run(const Request& request, const Progress& progress)
{
    Reply reply;
    const Resolved& resolved = resolve(request);
    HttpRequestBuild build = resolved.build;
    if (build.errorCode == 0 && request.post) {
        build.spec.body = request.body;
        build.spec.contentType = QByteArray::fromStdString(request.contentType);
    }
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
        connection = connectionFor(resolved.target);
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
