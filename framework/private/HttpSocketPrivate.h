#pragma once

#include "framework/private/HttpRequestSetup.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace framework {

class HTTPSocket;

namespace detail {
class HttpConnection;
class HttpTransfer;
struct HttpTransferJob;
struct HttpTransferOutcome;
} // namespace detail

// The asynchronous machinery of one HTTPSocket. Each request runs on the
// thread of a kept-alive connection that is its own while it lasts (see
// HttpConnectionPool.h), so no client waits behind another's and the
// interface thread only ever sees the outcome; the events come back through
// this object's event loop.
class HttpSocketPrivate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpSocketPrivate)

public:
    explicit HttpSocketPrivate(HTTPSocket& owner);
    ~HttpSocketPrivate() override;

    // timeout: how long the request may go without progress.
    void start(const HttpRequestBuild& build, std::string url, std::optional<std::string> downloadPath,
               std::chrono::milliseconds timeout, bool resendOnStaleConnection);
    // Sends the post and waits for its end on the calling thread: gives up
    // after idle without progress, or once overall has passed (when not 0).
    // Sets errorCode; returns the body.
    static std::string postAndWait(const HttpRequestBuild& build, std::chrono::milliseconds idle,
                                   std::chrono::milliseconds overall, bool resendOnStaleConnection, int& errorCode);
    // Drops the request in flight; none of its events fires afterwards.
    void abandon();
    bool isBusy() const { return busy_; }

private:
    void noteConnected();
    void noteSent(std::uint64_t generation, std::int64_t sent, std::int64_t total);
    void noteReceived(std::uint64_t generation, const std::string& data, std::int64_t received, std::int64_t total);
    void finish(const detail::HttpTransferOutcome& outcome);
    void failLater(int code);

    HTTPSocket& owner_;
    std::shared_ptr<detail::HttpConnection> connection_;
    std::shared_ptr<detail::HttpTransfer> transfer_;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    bool connectedRaised_ = false;

    std::string url_;
    std::string content_;
    bool isDownload_ = false;
    std::string downloadPath_;
};

} // namespace framework
