#pragma once

namespace framework::detail {

// A short request's reply comes within a few hundred microseconds, and waking
// a thread that sleeps costs a good part of that again. So while requests are
// under way, the interface thread, about to sleep, looks out a little while
// for the next event that another thread posts to it.
namespace EventLookout {

// On the thread whose event loop is to look out (once is enough).
void watchThisThread();
// A request whose events go to that loop has started, or has ended.
void requestStarted();
void requestEnded();
// Another thread has just posted an event to the interface thread.
void posted();

} // namespace EventLookout

} // namespace framework::detail
