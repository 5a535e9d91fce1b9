#pragma once

#include <QMetaObject>
#include <QObject>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define PLINTHWAY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLINTHWAY_THREAD_SANITIZER 1
#endif
#endif

#ifdef PLINTHWAY_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace framework::detail {

#ifdef PLINTHWAY_THREAD_SANITIZER
// Qt's event queue hands a queued call over under Qt's own lock, and its
// slot object goes to whichever thread drops the last reference to it (the
// posting one too), none of which ThreadSanitizer can see in a Qt built
// without it. This wrapper tells it instead: what the posting thread wrote
// before the call took its place in Qt's slot object happens before the call
// runs, and the call happens before the slot object goes.
template <class Call>
class HandedOverCall final {
public:
    explicit HandedOverCall(Call call) : call_(std::move(call)) { __tsan_release(this); }
    HandedOverCall(HandedOverCall&& other) : call_(std::move(other.call_)) { __tsan_release(this); }
    HandedOverCall(const HandedOverCall&) = delete;
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;
    ~HandedOverCall() { __tsan_acquire(this); }

    void operator()()
    {
        __tsan_acquire(this);
        call_();
        __tsan_release(this);
    }

private:
    Call call_;
};
#endif

// Runs `call` on the thread of `receiver`, from its event loop: how a thread
// that draws nothing tells the interface thread.
template <class Call>
void postQueuedCall(QObject* receiver, Call&& call)
{
#ifdef PLINTHWAY_THREAD_SANITIZER
    QMetaObject::invokeMethod(receiver, HandedOverCall<std::decay_t<Call>>(std::forward<Call>(call)),
                              Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
#endif
}

} // namespace framework::detail
