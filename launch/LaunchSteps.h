#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class CCFTPUpload;
class WindowFTPUpload;
class WindowUpload;

// The steps of a new upload that more than one of the launch flow's handlers
// take (LaunchFlow.h).
namespace launch {

// Whether what a press of Upload started is still wanted: its window is
// open and no later press has replaced it.
std::function<bool()> pressStillWanted(WindowUpload& window);

// The folder-name branch of the Upload button: checks the listed folders and
// asks for room for them.
void checkFolderNameUpload(WindowUpload& window);

// Stores the total and asks the service whether the account has room for it;
// refuses a total of 0.
void requestSpace(WindowUpload& window, double totalMB);

// The open uploads window, or a new one that carries the main window's policy
// and signature; null only when the new window did not open.
std::shared_ptr<WindowFTPUpload> openUploadsWindow(const WindowUpload& window);

// A job for the upload chosen when Upload was pressed: the login's policy,
// signature and account, and the event. A job made earlier (to ask for its
// first names at once) is filled in instead of a new one.
std::shared_ptr<CCFTPUpload> newJob(const WindowUpload& window, std::shared_ptr<CCFTPUpload> early = nullptr);

// Lists the job as the last row of the open uploads window; false (and the
// job dropped) when none is open. With `startAtOnce` the job starts as soon
// as its row stands there, before the window lays the row out and paints it.
bool handOver(const std::shared_ptr<CCFTPUpload>& job, bool startAtOnce = false);

// The space reply in the folder-name image-category mode: asks for the first
// folder's image category.
void startFolderCategories(WindowUpload& window);

// A new press of Upload ends a folder-name chain still under way: its request
// is abandoned and the jobs it has queued start.
void endFolderChains(WindowUpload& window);

} // namespace launch
