#include "framework/private/EventLookout.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace framework::detail::EventLookout {
namespace {

constexpr auto kLookOut = std::chrono::microseconds(500);

std::atomic<int> requestsUnderWay{0};
std::atomic<std::uint64_t> eventsPosted{0};

// How many events had been posted when the last look-out ended; only the
// watched thread uses it.
std::uint64_t seenByLookOut = 0;

void lookOut()
{
    if (requestsUnderWay.load(std::memory_order_acquire) <= 0)
        return;
    // The loop says it is about to block on every pass, even with events
    // waiting: an event posted while the last ones were handled is left for
    // the next pass, which must not wait for yet another one first.
    const std::uint64_t posted = eventsPosted.load(std::memory_order_acquire);
    if (posted != seenByLookOut) {
        seenByLookOut = posted;
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kLookOut;
    while (eventsPosted.load(std::memory_order_acquire) == posted && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    seenByLookOut = eventsPosted.load(std::memory_order_acquire);
}

} // namespace

void watchThisThread()
{
    static thread_local QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher)
        return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &lookOut, Qt::DirectConnection);
}

void requestStarted()
{
    requestsUnderWay.fetch_add(1, std::memory_order_acq_rel);
}

void requestEnded()
{
    requestsUnderWay.fetch_sub(1, std::memory_order_acq_rel);
}

void posted()
{
    eventsPosted.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace framework::detail::EventLookout
