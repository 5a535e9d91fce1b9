#pragma once

#include "framework/InternetHeaders.h"
#include "framework/private/HttpBodyReader.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class QObject;

namespace framework::detail {

class HttpConnection;

// A reply to keep in memory may be this long; a longer one ends the
// request as a failure.
inline constexpr std::int64_t kHttpReplyLimit = 16 * 1024 * 1024;
// A download into a file may be this long (the installer is a few hundred
// megabytes), and must fit in what its disk has free when its length is
// announced: a host must not fill the user's disk.
inline constexpr std::int64_t kHttpDownloadLimit = std::int64_t{1024} * 1024 * 1024;

// What one request sends.
struct HttpTransferJob final {
    bool isPost = false;
    std::string target;       // path and query, encoded, as on the request line
    std::string contentType;  // none when empty
    HttpBodyReader body;
    int downloadFd = -1;      // the response body goes into this file, which the transfer closes
    std::int64_t downloadLimit = kHttpDownloadLimit;  // the most such a body may hold
    // How long the request may go without progress (connecting, sending,
    // waiting, reading) before it ends as timed out.
    std::chrono::milliseconds timeout{60000};
    // Whether a request that fails on a kept-alive connection before any
    // answer goes once more on a new one.
    bool resendOnStaleConnection = true;
};

struct HttpTransferOutcome final {
    bool complete = false;    // a whole HTTP response came, whatever its status
    int errorCode = 0;        // as HTTPSocket::ErrorCode when not complete
    int status = 0;
    InternetHeaders headers;
};

// One request, carried out on its connection's thread (HttpConnection.h). Its events are
// delivered in order through the receiver's event loop; bursts of progress
// arrive as one event with everything new.
class HttpTransfer final : public std::enable_shared_from_this<HttpTransfer> {
public:
    struct Events final {
        std::function<void()> connected;
        std::function<void(std::int64_t sent, std::int64_t total)> sent;
        std::function<void(const std::string& data, std::int64_t received, std::int64_t total)> received;
        std::function<void(const HttpTransferOutcome& outcome)> finished;
    };

    // Starts the request. The events run on the receiver's thread, never
    // inside this call. Without a receiver no event runs: the caller waits
    // with waitUntil.
    static std::shared_ptr<HttpTransfer> start(QObject* receiver, const std::shared_ptr<HttpConnection>& connection,
                                               HttpTransferJob job, Events events);

    // For a transfer without a receiver: waits until the request has ended
    // or the deadline has passed (then nothing). The body of a reply that is
    // not a download comes with the outcome.
    std::optional<std::pair<HttpTransferOutcome, std::string>> waitUntil(std::chrono::steady_clock::time_point deadline);

    // On the receiver's thread: none of the events runs any more, and a
    // request under way is cut off with its connection, which is retired.
    void cancel();

    HttpTransfer(std::shared_ptr<HttpConnection> connection, HttpTransferJob job, Events events);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

private:
    void run();
    HttpTransferOutcome perform();
    void post(std::function<void(HttpTransfer&)> action);
    void noteConnected();
    void noteSent(std::int64_t sent);
    void noteReceived(const char* data, std::size_t length);
    void deliverReceived();

    std::shared_ptr<HttpConnection> connection_;
    HttpTransferJob job_;
    Events events_;

    // Read and written on the receiver's thread only.
    bool cancelledHere_ = false;
    // Set there, seen by the request's thread.
    std::atomic<bool> cancelled_{false};

    std::mutex mutex_;
    QObject* receiver_ = nullptr;  // null once cancelled
    bool connectedPosted_ = false;
    bool sentPosted_ = false;
    std::int64_t sentSoFar_ = 0;
    std::chrono::steady_clock::time_point lastSentPost_{};
    bool receivedPosted_ = false;
    bool holdingReply_ = false;
    std::string receivedPending_;
    std::int64_t receivedSoFar_ = 0;
    std::int64_t receivedTotal_ = 0;
    std::chrono::steady_clock::time_point headRead_{};

    // For waitUntil.
    std::condition_variable ended_;
    std::optional<HttpTransferOutcome> outcome_;
};

} // namespace framework::detail
