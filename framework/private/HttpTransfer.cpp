/*
 * Carries out one request on its connection's thread and reports to the receiver's thread through
 * queued calls. run performs the exchange, whose hooks record progress under mutex_ and queue at
 * most one sent and one received event at a time; a queued event picks up the newest state when it
 * runs. Short replies are held back and delivered with the end. The outcome is also stored for
 * waitUntil, which serves callers without a receiver.
 */
#include "framework/private/HttpTransfer.h"

#include "framework/HTTPSocket.h"
#include "framework/private/HttpConnection.h"
#include "framework/private/HttpExchange.h"
#include "framework/private/QueuedCall.h"

#include <QMetaObject>
#include <QObject>

#include <unistd.h>

#include <chrono>
#include <utility>

namespace framework::detail {
namespace {

// Replies up to this long are held back and reported with their end.
constexpr std::int64_t kShortReply = std::int64_t{16} * 1024;
// Unless they are still coming in this long after their head: a slow reply's
// progress must reach the interface, whose time-outs count from it.
constexpr auto kShortReplyHeldAtMost = std::chrono::milliseconds(50);

} // namespace

HttpTransfer::HttpTransfer(std::shared_ptr<HttpConnection> connection, HttpTransferJob job, Events events)
    : connection_(std::move(connection))
    , job_(std::move(job))
    , events_(std::move(events))
{
}

HttpTransfer::~HttpTransfer()
{
    // Closes the file when run never got to it, for instance because the connection refused the
    // work; run leaves -1 behind.
    if (job_.downloadFd >= 0)
        ::close(job_.downloadFd);
}

std::shared_ptr<HttpTransfer> HttpTransfer::start(QObject* receiver, const std::shared_ptr<HttpConnection>& connection,
                                                  HttpTransferJob job, Events events)
{
    auto transfer = std::make_shared<HttpTransfer>(connection, std::move(job), std::move(events));
    transfer->receiver_ = receiver;
    // The queued work holds a reference, so the transfer lives until run returns even if the
    // caller lets go of it.
    if (!connection->execute([transfer] { transfer->run(); })) {
        HttpTransferOutcome outcome;
        outcome.errorCode = HTTPSocket::ErrorNetwork;
        {
            std::lock_guard lock(transfer->mutex_);
            transfer->outcome_ = outcome;
        }
        // The failure is queued like any other end, so the receiver hears of it only after start
        // has returned. A caller in waitUntil finds it in outcome_.
        transfer->post([outcome](HttpTransfer& t) { t.events_.finished(outcome); });
    }
    return transfer;
}

std::optional<std::pair<HttpTransferOutcome, std::string>> HttpTransfer::waitUntil(
    std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // The outcome is checked even when the deadline has already passed, so a deadline of now
    // simply asks whether the request has ended.
    if (!ended_.wait_until(lock, deadline, [this] { return outcome_.has_value(); }))
        return std::nullopt;
    // The body is moved out: a second call would give the same outcome with an empty body.
    return std::make_pair(*outcome_, std::exchange(receivedPending_, {}));
}

void HttpTransfer::cancel()
{
    if (cancelledHere_)
        return;
    cancelledHere_ = true;
    // Set before the cut, so that when the exchange breaks off, run already sees the cancel and
    // reports nothing.
    cancelled_ = true;
    {
        // From here post queues nothing more; events already queued are stopped by cancelledHere_.
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }
    connection_->cut();
}

void HttpTransfer::post(std::function<void(HttpTransfer&)> action)
{
    // Held while queuing, so cancel cannot clear the receiver between the test and its use.
    // Callers must not hold mutex_ themselves, as it is not recursive.
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    postQueuedCall(receiver_, [self = shared_from_this(), action = std::move(action)] {
        if (!self->cancelledHere_)
            action(*self);
    });
}

void HttpTransfer::run()
{
    HttpTransferOutcome outcome = perform();
    // Closing can still report a failed write, which turns a complete download into a local file
    // error. It is done before the outcome is published, so whoever learns of the end finds the
    // file closed.
    if (job_.downloadFd >= 0 && ::close(std::exchange(job_.downloadFd, -1)) != 0 && outcome.complete) {
        outcome = {};
        outcome.errorCode = HTTPSocket::ErrorLocalFile;
    }
    {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
    }
    ended_.notify_all();
    if (cancelled_)
        return;
    // connected may come a second time here if noteConnected has already queued it; the receiver
    // has to accept that. Each handler may cancel, hence the test before each further step.
    post([outcome = std::move(outcome)](HttpTransfer& t) {
        // What was held back of a short reply comes now, in its order.
        if (outcome.complete)
            t.events_.connected();
        if (!t.cancelledHere_)
            t.deliverReceived();
        if (!t.cancelledHere_)
            t.events_.finished(outcome);
    });
}

HttpTransferOutcome HttpTransfer::perform()
{
    HttpExchangeHooks hooks;
    hooks.cancelled = &cancelled_;
    hooks.headRead = [this](std::int64_t announced, bool hasLength) {
        {
            std::lock_guard lock(mutex_);
            headRead_ = std::chrono::steady_clock::now();
            receivedTotal_ = announced;
            // A short reply arrives whole at once: its events wait for its
            // end and reach the interface together.
            holdingReply_ = announced <= kShortReply && hasLength;
            if (holdingReply_)
                return;
        }
        noteConnected();
    };
    hooks.sent = [this](std::int64_t sent) { noteSent(sent); };
    hooks.received = [this](const char* data, std::size_t length) { noteReceived(data, length); };
    return runHttpExchange(*connection_, job_, hooks);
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
    // A large body goes out in thousands of pieces: the interface hears of
    // them some forty times a second, and always of the last one.
    constexpr auto kSentInterval = std::chrono::milliseconds(25);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        sentSoFar_ = sent;
        // The event already queued will report this newer count when it runs.
        if (sentPosted_)
            return;
        // With pieces at 0, 10 and 30 ms, the first and third queue an event and the second only
        // updates the count. The last piece skips this test.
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
        // Called without the lock, since a handler may call cancel, which takes it.
        t.events_.sent(soFar, static_cast<std::int64_t>(t.job_.body.size()));
    });
}

void HttpTransfer::noteReceived(const char* data, std::size_t length)
{
    bool letGo = false;
    {
        std::lock_guard lock(mutex_);
        receivedPending_.append(data, length);
        // The age is checked only when data arrives: a piece 20 ms after the head stays held, one
        // at 60 ms releases everything gathered so far.
        if (holdingReply_ && std::chrono::steady_clock::now() - headRead_ >= kShortReplyHeldAtMost) {
            holdingReply_ = false;
            letGo = true;
        }
        // The data is safe in receivedPending_ either way: a delivery already queued takes it
        // along, and for a held reply run delivers it at the end.
        if (receivedPosted_ || holdingReply_)
            return;
        receivedPosted_ = true;
    }
    // Queued ahead of the data, and outside the lock because noteConnected takes it too.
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
        // Emptied and marked as delivered under one lock, so later data queues a new event. Pieces
        // of 1000, 500 and 200 bytes waiting here become one event of 1700.
        data = std::exchange(receivedPending_, {});
        receivedPosted_ = false;
        receivedSoFar_ += static_cast<std::int64_t>(data.size());
        received = receivedSoFar_;
        total = receivedTotal_;
    }
    // run also calls this at the end, when an earlier event may have taken everything.
    if (!data.empty())
        events_.received(data, received, total);
}

} // namespace framework::detail
