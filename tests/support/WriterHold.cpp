/*
 * Parks the queue's writer by submitting a rewrite whose callback waits on a condition variable
 * and then returns the text unchanged.
 */
#include "support/WriterHold.h"

#include "framework/RewriteQueue.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace testsupport {

// Shared with the queued callback, which may still be waiting or not yet begun when the WriterHold
// is destroyed.
struct WriterHold::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool expired = false;
};

WriterHold::WriterHold(const std::filesystem::path& folder, std::chrono::milliseconds limit)
    : state_(std::make_shared<State>())
{
    const auto held = folder / "writer-hold.txt";
    std::ofstream(held) << "";
    framework::RewriteQueue::submit(
        held.string(), (folder / "writer-hold_temp.txt").string(), 0600,
        [state = state_, limit](const std::string& current) {
            std::unique_lock lock(state->mutex);
            // The predicate is tested before waiting, so a release() that came first passes
            // straight through; false means the limit ran out unreleased.
            if (!state->changed.wait_for(lock, limit, [&] { return state->released; }))
                state->expired = true;
            return current;
        },
        nullptr);
}

WriterHold::~WriterHold()
{
    release();
}

void WriterHold::release()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
    }
    state_->changed.notify_all();
}

bool WriterHold::holding() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->released && !state_->expired;
}

} // namespace testsupport
