/*
 * Spreads a counted loop over several turns of the event loop. Each slice runs steps until its
 * time is up, then queues itself again through Application::CallLater; the last one calls done().
 * The counters and callbacks live in one shared Run.
 */
#include "framework/Slices.h"

#include "framework/Application.h"
#include "framework/Clock.h"

#include <memory>
#include <utility>

namespace framework {

void inSlices(std::size_t count, std::function<void(std::size_t)> step, std::function<void()> done,
              std::function<bool()> stillWanted)
{
    // Long enough to get through hundreds of files, short enough that a
    // window never waits for a frame.
    constexpr double kSliceMicroseconds = 8000;
    struct Run {
        std::size_t next = 0;
        std::size_t count = 0;
        std::function<void(std::size_t)> step;
        std::function<void()> done;
        std::function<bool()> stillWanted;
    };
    auto run = std::make_shared<Run>(Run{0, count, std::move(step), std::move(done), std::move(stillWanted)});
    auto slice = std::make_shared<std::function<void()>>();
    *slice = [run, weakSlice = std::weak_ptr<std::function<void()>>(slice)] {
        // Asked once per slice, not before each step.
        if (run->stillWanted && !run->stillWanted())
            return;
        const double until = Microseconds() + kSliceMicroseconds;
        while (run->next < run->count && Microseconds() < until)
            run->step(run->next++);
        if (run->next < run->count) {
            // The function refers to itself weakly and the queued call holds the strong reference;
            // a strong one inside would be a cycle that is never freed.
            if (const auto again = weakSlice.lock())
                Application::CallLater([again] { (*again)(); });
            return;
        }
        if (run->done)
            run->done();
    };
    (*slice)();
}

} // namespace framework
