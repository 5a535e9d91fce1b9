#include "framework/private/HttpExchange.h"

#include "framework/HTTPSocket.h"
#include "framework/private/HttpConnection.h"

#include <httplib.h>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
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

// Whether the file system of the open file has room for `length` more bytes.
bool roomFor(int fd, std::int64_t length)
{
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) != 0)
        return true;  // unknown: the writes tell
    const auto free = static_cast<long double>(disk.f_bavail) * static_cast<long double>(disk.f_frsize);
    return static_cast<long double>(length) <= free;
}

bool writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Never writes through a symbolic link planted at the download's path.
int createDownloadFile(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The request line's target: path and query, as encoded in the URL.
std::string requestTarget(const QUrl& url)
{
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (encoded.isEmpty())
        return "/";
    return encoded.startsWith('/') ? encoded.toStdString() : "/" + encoded.toStdString();
}

} // namespace

HttpTarget httpTargetOf(const HttpRequestSpec& spec)
{
    HttpTarget target;
    target.tls = spec.url.scheme() == QStringLiteral("https");
    target.host = spec.url.host(QUrl::FullyEncoded).toStdString();
    target.port = spec.url.port(target.tls ? 443 : 80);
    target.proxyHost = spec.proxyHost;
    target.proxyPort = spec.proxyPort;
    if (target.tls)
        target.caFile = spec.caFile;
    return target;
}

int prepareHttpJob(const HttpRequestBuild& build, const std::optional<std::string>& downloadPath, HttpTransferJob& job)
{
    if (build.errorCode != 0)
        return build.errorCode;
    job.isPost = build.spec.isPost;
    job.target = requestTarget(build.spec.url);
    if (build.spec.isPost) {
        if (!job.body.open(build.spec.body))
            return HTTPSocket::ErrorLocalFile;
        job.contentType = postContentType(build.spec, job.body.size()).toStdString();
    }
    if (downloadPath) {
        job.downloadFd = createDownloadFile(*downloadPath);
        if (job.downloadFd < 0)
            return HTTPSocket::ErrorLocalFile;
    }
    return 0;
}

HttpTransferOutcome runHttpExchange(HttpConnection& connection, HttpTransferJob& job, const HttpExchangeHooks& hooks)
{
    using SteadyClock = std::chrono::steady_clock;
    const auto cancelled = [&hooks] { return hooks.cancelled && hooks.cancelled->load(std::memory_order_acquire); };

    HttpTransferOutcome outcome;
    httplib::ClientImpl* client = connection.client();
    if (!client || cancelled()) {
        // A connection shut down before it could send: the program is ending.
        outcome.errorCode = HTTPSocket::ErrorNetwork;
        return outcome;
    }
    connection.setTimeout(job.timeout);

    httplib::Request request;
    request.method = job.isPost ? "POST" : "GET";
    request.path = job.target;
    // No compression: progress counts what goes over the wire, and a server
    // never holds a slow reply back in its compressor.
    request.headers.emplace("Accept-Encoding", "identity");
    if (!job.contentType.empty())
        request.headers.emplace("Content-Type", job.contentType);

    SteadyClock::time_point lastProgress = SteadyClock::now();
    std::int64_t receivedSoFar = 0;
    bool localFileFailed = false;
    bool tooLong = false;
    const std::uint64_t length = job.body.size();
    if (job.isPost && length > 0) {
        request.content_length_ = static_cast<std::size_t>(length);
        request.content_provider_ = [&](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
            if (cancelled())
                return false;
            char buffer[64 * 1024];
            const std::int64_t got = job.body.read(offset, buffer, std::min(wanted, sizeof buffer));
            if (got <= 0) {
                localFileFailed = true;
                return false;
            }
            // A failed write is the connection's failure, reported as such by the library.
            if (sink.write(buffer, static_cast<std::size_t>(got))) {
                lastProgress = SteadyClock::now();
                if (hooks.sent)
                    hooks.sent(static_cast<std::int64_t>(offset) + got);
            }
            return true;
        };
    }
    bool answered = false;
    // A body that only the closing of the connection ends: neither a
    // length nor chunks say where it stops.
    bool endsByClose = false;
    request.response_handler = [&](const httplib::Response& response) {
        HttpConnection::noteReplyHeadRead();
        answered = true;
        lastProgress = SteadyClock::now();
        if (cancelled())
            return false;
        const std::int64_t announced = announcedLength(response);
        const bool hasLength = !response.get_header_value("Content-Length").empty();
        endsByClose = !hasLength && !isChunked(response)
                      && response.status >= 200 && response.status != 204 && response.status != 304;
        if (job.downloadFd < 0 && announced > kHttpReplyLimit) {
            tooLong = true;
            return false;
        }
        if (job.downloadFd >= 0 && announced > job.downloadLimit) {
            tooLong = true;
            return false;
        }
        if (job.downloadFd >= 0 && announced > 0 && !roomFor(job.downloadFd, announced)) {
            localFileFailed = true;
            return false;
        }
        if (hooks.headRead)
            hooks.headRead(announced, hasLength);
        return true;
    };
    request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
        if (cancelled())
            return false;
        HttpConnection::noteReplyBodyRead();
        lastProgress = SteadyClock::now();
        receivedSoFar += static_cast<std::int64_t>(size);
        if (receivedSoFar > (job.downloadFd < 0 ? kHttpReplyLimit : job.downloadLimit)) {
            tooLong = true;
            return false;
        }
        if (job.downloadFd >= 0 && !writeAll(job.downloadFd, data, size)) {
            localFileFailed = true;
            return false;
        }
        if (hooks.received)
            hooks.received(data, size);
        return true;
    };

    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const auto timedOut = [&] {
        // The library reports a time-out as a failed read or write; what
        // tells it apart is the time since the request last got anywhere.
        return SteadyClock::now() - lastProgress >= job.timeout - job.timeout / 20;
    };
    const auto send = [&] {
        response = httplib::Response();
        error = httplib::Error::Success;
        answered = false;
        endsByClose = false;
        lastProgress = SteadyClock::now();
        HttpConnection::forgetCloseNotify();
        return client->send(request, response, error);
    };
    // A kept-alive connection may have been closed by the server while it
    // was idle, which shows only when the request fails on it before any
    // answer: then, and only then, the request goes once more, on a new
    // connection (the failed one is closed by now), unless the client said
    // that its requests must never go twice.
    const bool reused = connection.hasServed();
    bool ok = send();
    if (!ok && reused && job.resendOnStaleConnection && !answered && !localFileFailed && !cancelled()
        && !HttpConnection::replyPassedItsBounds()
        && (error == httplib::Error::Read || error == httplib::Error::Write) && !timedOut())
        ok = send();
    // A head past its bounds is a reply too long, like a body past the cap.
    tooLong = tooLong || (!ok && HttpConnection::replyPassedItsBounds());
    // A reply that the closing of the connection ends is whole only when the
    // server said so with TLS's close_notify; a bare close may have cut it.
    const bool cutOff = ok && endsByClose && !(connection.target().tls && HttpConnection::closeNotifyRead());
    if (ok && !cutOff) {
        connection.noteServed();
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
        outcome.errorCode = errorCodeFor(error, connection.target().proxyHost.empty() ? connection.target().host
                                                                                        : connection.target().proxyHost);
    }
    return outcome;
}

} // namespace framework::detail
