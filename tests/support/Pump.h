#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Processes events until `condition` holds or `timeout` passes; returns
// whether the condition held.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Waits until `condition` holds or `timeout` passes, handling no event
// meanwhile: for what other threads bring about (a request reaching the
// stand-in), while no reply, timer or time-out of the program may act yet.
// Returns whether the condition held.
bool waitWithoutEvents(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Processes events for about `duration` of real time.
void pumpFor(std::chrono::milliseconds duration);

} // namespace testsupport
