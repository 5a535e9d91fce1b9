/*
 * Draws random numbers from an engine each object owns, unless a hook shared by all objects
 * supplies the whole numbers.
 */
#include "framework/Random.h"

#include <utility>

namespace framework {

namespace {

std::function<int(int, int)>& inRangeHook()
{
    static std::function<int(int, int)> hook;
    return hook;
}

} // namespace

Random::Random()
    : engine_(std::random_device{}())
{
}

int Random::InRange(int low, int high)
{
    // The distribution needs low <= high; the hook gets the ordered pair too, so (6, 1) reaches it
    // as (1, 6).
    if (low > high)
        std::swap(low, high);
    if (const auto& hook = inRangeHook())
        return hook(low, high);
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

double Random::Number()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void Random::setInRangeHook(std::function<int(int, int)> hook)
{
    inRangeHook() = std::move(hook);
}

} // namespace framework
