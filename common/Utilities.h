#pragma once

#include <memory>

namespace framework {
class FolderItem;
}

// Waits until more than `seconds` have passed. With eventMilliseconds above 0
// each pass processes pending events for that long, so any handler of the
// application (another wait included) may run inside the wait; with 0 nothing
// but other threads runs until it returns. A caller whose objects may go away
// while events run must hold its own references across the call. The wait
// follows the framework's microsecond counter and the test seams' time scale.
void waitSeconds(double seconds, double eventMilliseconds);

// Deletes everything inside `folder` at every depth, never following a
// symbolic link (a link is deleted as itself); the folder itself stays.
// Entries that cannot be deleted stay, silently. A null folder does nothing.
void deleteFolderContents(const std::shared_ptr<framework::FolderItem>& folder);
