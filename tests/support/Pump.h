#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Processes events until `condition` holds or `timeout` passes; returns
// whether the condition held.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Processes events for about `duration` of real time.
void pumpFor(std::chrono::milliseconds duration);

} // namespace testsupport
