#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class WindowUpload;
struct ResumeCheckState;

// What the steps of the resume check share: the service's name look-ups and
// the handling of the working copy of the queue.
namespace resume {

// The resume ends without a job, its queue lines kept for the next login.
inline constexpr const char* kNoAnswer =
    "Venmarch Plinthway did not answer, so the incomplete jobs were not resumed. The images in the upload queue stay "
    "there for the next login.";
inline constexpr const char* kNoPermission =
    "The upload permission from Venmarch Plinthway has not arrived, so the incomplete jobs were not resumed. The "
    "images in the upload queue stay there for the next login.";

std::string eventNameUrl(std::int32_t eventId);
std::string collectionNameUrl(std::int32_t collectionId);
std::string categoryNameUrl(std::int32_t categoryId);
// The storage-space check for `megabytes` more on the account.
std::string spaceCheckUrl(double megabytes, const std::string& accountNo);

ResumeCheckState& checkState(WindowUpload& window);

// Takes every line that `drop` picks out of the window's tempStrAr, walking
// from the last line to the first, and keeps it for the next UpdateFile.
// Returns how many lines went.
std::size_t dropLines(WindowUpload& window, const std::function<bool(const std::string& line)>& drop);

// Calls step on each of `lines`, in order, a few milliseconds of them at a
// time on the event loop, then done. The walks of one check run one after
// another in the order asked for; one that nothing holds up begins at once.
// A walk of a check since ended or replaced, or of a window since closed,
// ends unfinished, without done.
void walkLines(WindowUpload& window, std::vector<std::string> lines, std::function<void(const std::string& line)> step,
               std::function<void(WindowUpload& window)> done);

// Empties the check's lists and sets its counters and total to 0.
void clearResumeLists(WindowUpload& window);

// Closes the progress window when one is open.
void closeProgressWindow();

void addOnce(std::vector<std::int32_t>& ids, std::int32_t id);

} // namespace resume
