#pragma once

#include <cstddef>
#include <functional>

namespace framework {

// Runs step(0) to step(count - 1), a few milliseconds of them at a time on
// the event loop so that the windows keep answering, then done(). The first
// slice runs at once. Ends without done() once stillWanted() is false.
void inSlices(std::size_t count, std::function<void(std::size_t)> step, std::function<void()> done,
              std::function<bool()> stillWanted);

} // namespace framework
