/*
 * Holds the one process-wide set of test overrides and scales durations by it.
 */
#include "framework/Seams.h"

#include <cmath>

namespace framework {

Seams& Seams::instance()
{
    static Seams seams;
    return seams;
}

void Seams::reset()
{
    instance() = Seams{};
}

int Seams::scaledMilliseconds(double milliseconds)
{
    // Written as a negation so that NaN also gives 0.
    if (!(milliseconds > 0))
        return 0;
    const double scaled = milliseconds * instance().timeScale;
    if (scaled >= 2147483647.0)
        return 2147483647;
    return scaled < 1.0 ? 1 : static_cast<int>(std::lround(scaled));
}

} // namespace framework
