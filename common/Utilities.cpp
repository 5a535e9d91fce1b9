#include "common/Utilities.h"

#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Seams.h"
#include "framework/Text.h"

#include <algorithm>
#include <cmath>

void waitSeconds(double seconds, double eventMilliseconds)
{
    // The test seams' time scale shortens waits the way it shortens timers.
    const double limit = seconds * framework::Seams::instance().timeScale;
    const double start = framework::Microseconds() / 1000000.0;
    double now = framework::Microseconds() / 1000000.0;
    // Events processed in each pass; a fraction of a millisecond rounds up so
    // that a positive request never turns into "no events". Each pass lasts
    // its whole slice, events running as they come, so that a wait of
    // seconds with nothing to do sleeps instead of spinning on the clock.
    const int slice = eventMilliseconds > 0 ? std::max(1, framework::toInt32(std::ceil(eventMilliseconds))) : 0;
    while (!(limit < now - start)) {
        now = framework::Microseconds() / 1000000.0;
        if (slice > 0)
            framework::Application::RunEventsFor(slice);
        framework::Application::YieldToNextThread();
    }
}

void deleteFolderContents(const std::shared_ptr<framework::FolderItem>& folder)
{
    if (!folder)
        return;
    // From the last entry to the first, so that a deletion never shifts an
    // entry still to be visited. Entries are links as themselves, never what
    // they name.
    for (int i = folder->Count(); i >= 1; --i) {
        auto entry = folder->Item(i);
        if (entry) {
            if (entry->Directory()) {
                deleteFolderContents(entry);
                entry->Delete();
            } else {
                entry->Delete();
            }
        }
        framework::Application::YieldToNextThread();
    }
}
