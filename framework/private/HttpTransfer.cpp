#include "framework/private/HttpTransfer.h"

#include "framework/HTTPSocket.h"
#include "framework/private/EventLookout.h"
#include "framework/private/HttpConnection.h"
#include "framework/private/QueuedCall.h"

#include <QMetaObject>
#include <QObject>

#include <httplib.h>
#include <openssl/ssl.h>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <utility>

namespace framework::detail {
namespace {

bool resolves(const std::string& host)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return result == 0;
}

int errorCodeFor(httplib::Error error, const std::string& host)
{
    switch (error) {
    case httplib::Error::Connection:
        return resolves(host) ? HTTPSocket::ErrorConnection : HTTPSocket::ErrorHostNotFound;
    case httplib::Error::ConnectionTimeout:
    case httplib::Error::Read:
    case httplib::Error::Write:
        return HTTPSocket::ErrorConnection;
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
        return HTTPSocket::ErrorSecureConnection;
    // The library checks the chain and the host name after the handshake.
    case httplib::Error::SSLServerVerification:
        return HTTPSocket::ErrorCertificate;
    default:
        return HTTPSocket::ErrorNetwork;
    }
}

std::int64_t announcedLength(const httplib::Response& response)
{
    const std::string text = response.get_header_value("Content-Length");
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(text);
}

bool isChunked(const httplib::Response& response)
{
    std::string coding = response.get_header_value("Transfer-Encoding");
    std::transform(coding.begin(), coding.end(), coding.begin(), [](unsigned char c) { return std::tolower(c); });
    return coding.find("chunked") != std::string::npos;
}

// Replies up to this long are held back and reported with their end.
constexpr std::int64_t kShortReply = std::int64_t{16} * 1024;
// Unless they are still coming in this long after their head: a slow reply's
// progress must reach the interface, whose time-outs count from it.
constexpr auto kShortReplyHeldAtMost = std::chrono::milliseconds(50);

// Whether the file system of the open file has room for `length` more bytes.
bool roomFor(int fd, std::int64_t length)
{
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) != 0)
        return true;  // unknown: the writes tell
    const auto free = static_cast<long double>(disk.f_bavail) * static_cast<long double>(disk.f_frsize);
    return static_cast<long double>(length) <= free;
}

} // namespace

HttpTransfer::HttpTransfer(std::shared_ptr<HttpConnection> connection, HttpTransferJob job, Events events)
    : connection_(std::move(connection))
    , job_(std::move(job))
    , events_(std::move(events))
{
}

HttpTransfer::~HttpTransfer()
{
    // A request dropped before it ran is no longer under way either.
    endUnderWay();
    if (job_.downloadFd >= 0)
        ::close(job_.downloadFd);
}

std::shared_ptr<HttpTransfer> HttpTransfer::start(QObject* receiver, const std::shared_ptr<HttpConnection>& connection,
                                                  HttpTransferJob job, Events events)
{
    auto transfer = std::make_shared<HttpTransfer>(connection, std::move(job), std::move(events));
    transfer->receiver_ = receiver;
    if (receiver) {
        EventLookout::watchThisThread();
        transfer->underWay_ = true;
        EventLookout::requestStarted();
    }
    if (!connection->execute([transfer] { transfer->run(); })) {
        HttpTransferOutcome outcome;
        outcome.errorCode = HTTPSocket::ErrorNetwork;
        {
            std::lock_guard lock(transfer->mutex_);
            transfer->outcome_ = outcome;
        }
        transfer->post([outcome](HttpTransfer& t) { t.events_.finished(outcome); });
        transfer->endUnderWay();
    }
    return transfer;
}

std::optional<std::pair<HttpTransferOutcome, std::string>> HttpTransfer::waitUntil(
    std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    if (!ended_.wait_until(lock, deadline, [this] { return outcome_.has_value(); }))
        return std::nullopt;
    return std::make_pair(*outcome_, std::exchange(receivedPending_, {}));
}

void HttpTransfer::cancel()
{
    if (cancelledHere_)
        return;
    cancelledHere_ = true;
    cancelled_ = true;
    {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }
    connection_->cut();
}

void HttpTransfer::post(std::function<void(HttpTransfer&)> action)
{
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    postQueuedCall(receiver_, [self = shared_from_this(), action = std::move(action)] {
        if (!self->cancelledHere_)
            action(*self);
    });
    EventLookout::posted();
}

void HttpTransfer::endUnderWay()
{
    if (underWay_.exchange(false, std::memory_order_acq_rel))
        EventLookout::requestEnded();
}

void HttpTransfer::run()
{
    HttpTransferOutcome outcome = perform();
    if (job_.downloadFd >= 0 && ::close(std::exchange(job_.downloadFd, -1)) != 0 && outcome.complete) {
        outcome = {};
        outcome.errorCode = HTTPSocket::ErrorLocalFile;
    }
    {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
    }
    ended_.notify_all();
    if (cancelled_) {
        endUnderWay();
        return;
    }
    post([outcome = std::move(outcome)](HttpTransfer& t) {
        // What was held back of a short reply comes now, in its order.
        if (outcome.complete)
            t.events_.connected();
        if (!t.cancelledHere_)
            t.deliverReceived();
        if (!t.cancelledHere_)
            t.events_.finished(outcome);
    });
    endUnderWay();
}

HttpTransferOutcome HttpTransfer::perform()
{
    HttpTransferOutcome outcome;
    httplib::ClientImpl* client = connection_->client();
    if (!client || cancelled_) {
        // A connection shut down before it could send: the program is ending.
        outcome.errorCode = HTTPSocket::ErrorNetwork;
        return outcome;
    }
    connection_->setTimeout(job_.timeout);

    httplib::Request request;
    request.method = job_.isPost ? "POST" : "GET";
    request.path = job_.target;
    // No compression: progress counts what goes over the wire, and a server
    // never holds a slow reply back in its compressor.
    request.headers.emplace("Accept-Encoding", "identity");
    if (!job_.contentType.empty())
        request.headers.emplace("Content-Type", job_.contentType);

    bool localFileFailed = false;
    bool tooLong = false;
    const std::uint64_t length = job_.body.size();
    if (job_.isPost && length > 0) {
        request.content_length_ = static_cast<std::size_t>(length);
        request.content_provider_ = [this, &localFileFailed](std::size_t offset, std::size_t wanted,
                                                             httplib::DataSink& sink) {
            if (cancelled_)
                return false;
            char buffer[64 * 1024];
            const std::int64_t got = job_.body.read(offset, buffer, std::min(wanted, sizeof buffer));
            if (got <= 0) {
                localFileFailed = true;
                return false;
            }
            // A failed write is the connection's failure, reported as such by the library.
            if (sink.write(buffer, static_cast<std::size_t>(got)))
                noteSent(static_cast<std::int64_t>(offset) + got);
            return true;
        };
    }
    bool answered = false;
    // A body that only the closing of the connection ends: neither a
    // length nor chunks say where it stops.
    bool endsByClose = false;
    request.response_handler = [this, &answered, &endsByClose, &tooLong,
                                &localFileFailed](const httplib::Response& response) {
        HttpConnection::noteReplyHeadRead();
        answered = true;
        lastProgress_ = std::chrono::steady_clock::now();
        if (cancelled_)
            return false;
        const std::int64_t announced = announcedLength(response);
        const bool hasLength = !response.get_header_value("Content-Length").empty();
        endsByClose = !hasLength && !isChunked(response)
                      && response.status >= 200 && response.status != 204 && response.status != 304;
        if (job_.downloadFd < 0 && announced > kHttpReplyLimit) {
            tooLong = true;
            return false;
        }
        if (job_.downloadFd >= 0 && announced > job_.downloadLimit) {
            tooLong = true;
            return false;
        }
        if (job_.downloadFd >= 0 && announced > 0 && !roomFor(job_.downloadFd, announced)) {
            localFileFailed = true;
            return false;
        }
        headRead_ = lastProgress_;
        {
            std::lock_guard lock(mutex_);
            receivedTotal_ = announced;
            // A short reply arrives whole at once: its events wait for its
            // end and reach the interface together.
            holdingReply_ = announced <= kShortReply && hasLength;
            if (holdingReply_)
                return true;
        }
        noteConnected();
        return true;
    };
    request.content_receiver = [this, &localFileFailed, &tooLong](const char* data, std::size_t size,
                                                                  std::uint64_t, std::uint64_t) {
        if (cancelled_)
            return false;
        HttpConnection::noteReplyBodyRead();
        lastProgress_ = std::chrono::steady_clock::now();
        receivedOnThread_ += static_cast<std::int64_t>(size);
        if (receivedOnThread_ > (job_.downloadFd < 0 ? kHttpReplyLimit : job_.downloadLimit)) {
            tooLong = true;
            return false;
        }
        if (job_.downloadFd >= 0 && !writeDownload(data, size)) {
            localFileFailed = true;
            return false;
        }
        noteReceived(data, size);
        return true;
    };

    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const auto timedOut = [this] {
        // The library reports a time-out as a failed read or write; what
        // tells it apart is the time since the request last got anywhere.
        return std::chrono::steady_clock::now() - lastProgress_ >= job_.timeout - job_.timeout / 20;
    };
    const auto send = [&] {
        response = httplib::Response();
        error = httplib::Error::Success;
        answered = false;
        endsByClose = false;
        lastProgress_ = std::chrono::steady_clock::now();
        HttpConnection::forgetCloseNotify();
        return client->send(request, response, error);
    };
    // A kept-alive connection may have been closed by the server while it
    // was idle, which shows only when the request fails on it before any
    // answer: then, and only then, the request goes once more, on a new
    // connection (the failed one is closed by now), unless the client said
    // that its requests must never go twice.
    const bool reused = connection_->hasServed();
    bool ok = send();
    if (!ok && reused && job_.resendOnStaleConnection && !answered && !localFileFailed && !cancelled_
        && !HttpConnection::replyPassedItsBounds()
        && (error == httplib::Error::Read || error == httplib::Error::Write) && !timedOut())
        ok = send();
    // A head past its bounds is a reply too long, like a body past the cap.
    tooLong = tooLong || (!ok && HttpConnection::replyPassedItsBounds());
    // A reply that the closing of the connection ends is whole only when the
    // server said so with TLS's close_notify; a bare close may have cut it.
    const bool cutOff = ok && endsByClose && !(connection_->target().tls && HttpConnection::closeNotifyRead());
    if (ok && !cutOff) {
        connection_->noteServed();
        outcome.complete = true;
        outcome.status = response.status;
        for (const auto& [name, value] : response.headers)
            outcome.headers.append(name, value);
    } else if (localFileFailed) {
        outcome.errorCode = HTTPSocket::ErrorLocalFile;
    } else if (tooLong) {
        outcome.errorCode = HTTPSocket::ErrorNetwork;
    } else if (cutOff) {
        outcome.errorCode = HTTPSocket::ErrorConnection;
    } else if ((error == httplib::Error::Read || error == httplib::Error::Write
                || error == httplib::Error::ConnectionTimeout || error == httplib::Error::Connection)
               && timedOut()) {
        outcome.errorCode = HTTPSocket::ErrorTimedOut;
    } else {
        outcome.errorCode = errorCodeFor(error, connection_->target().proxyHost.empty()
                                                    ? connection_->target().host
                                                    : connection_->target().proxyHost);
    }
    return outcome;
}

bool HttpTransfer::writeDownload(const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(job_.downloadFd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

void HttpTransfer::noteConnected()
{
    {
        std::lock_guard lock(mutex_);
        if (connectedPosted_)
            return;
        connectedPosted_ = true;
    }
    post([](HttpTransfer& t) { t.events_.connected(); });
}

void HttpTransfer::noteSent(std::int64_t sent)
{
    lastProgress_ = std::chrono::steady_clock::now();
    // A large body goes out in thousands of pieces: the interface hears of
    // them some forty times a second, and always of the last one.
    constexpr auto kSentInterval = std::chrono::milliseconds(25);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        sentSoFar_ = sent;
        if (sentPosted_)
            return;
        if (sent < static_cast<std::int64_t>(job_.body.size()) && now - lastSentPost_ < kSentInterval)
            return;
        sentPosted_ = true;
        lastSentPost_ = now;
    }
    post([](HttpTransfer& t) {
        std::int64_t soFar = 0;
        {
            std::lock_guard lock(t.mutex_);
            soFar = t.sentSoFar_;
            t.sentPosted_ = false;
        }
        t.events_.sent(soFar, static_cast<std::int64_t>(t.job_.body.size()));
    });
}

void HttpTransfer::noteReceived(const char* data, std::size_t length)
{
    bool letGo = false;
    {
        std::lock_guard lock(mutex_);
        receivedPending_.append(data, length);
        if (holdingReply_ && std::chrono::steady_clock::now() - headRead_ >= kShortReplyHeldAtMost) {
            holdingReply_ = false;
            letGo = true;
        }
        if (receivedPosted_ || holdingReply_)
            return;
        receivedPosted_ = true;
    }
    if (letGo)
        noteConnected();
    post([](HttpTransfer& t) { t.deliverReceived(); });
}

void HttpTransfer::deliverReceived()
{
    std::string data;
    std::int64_t received = 0;
    std::int64_t total = 0;
    {
        std::lock_guard lock(mutex_);
        data = std::exchange(receivedPending_, {});
        receivedPosted_ = false;
        receivedSoFar_ += static_cast<std::int64_t>(data.size());
        received = receivedSoFar_;
        total = receivedTotal_;
    }
    if (!data.empty())
        events_.received(data, received, total);
}

} // namespace framework::detail
