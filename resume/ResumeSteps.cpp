/*
 * Builds the service's look-up addresses and looks after the working copy of the queue for the
 * resume check. Lines dropped from tempStrAr move to droppedLines in the window's
 * ResumeCheckState. Walks wait in that state too: walkLines queues one, nextWalk begins the front
 * one, and a finished walk calls its done and then nextWalk again. The resumeRun noted when a walk
 * is asked for tells its later callbacks whether that check is still the current one.
 */
#include "resume/ResumeSteps.h"

#include "framework/Slices.h"
#include "framework/Text.h"
#include "common/PluginFunctions.h"
#include "common/ServicePaths.h"
#include "mainwindow/WindowUpload.h"
#include "resume/ResumeCheckState.h"
#include "resume/WindowProgress.h"
#include "common/OpenWindows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace resume {

namespace {

std::string lookupUrl(std::string_view path, const char* parameter, std::int32_t id)
{
    return ServicePaths::webUrl(std::string(path) + "?" + parameter + "="
                              + plugins::EncodeURLComponent(framework::Str(id)));
}

// Begins the walk that waits first, or notes that none is left.
void nextWalk(WindowUpload& window, std::uint64_t run)
{
    // A walk of an earlier run stops here, so it neither begins the waiting walks nor clears the
    // flags of the run that replaced it.
    if (window.resumeRun != run)
        return;
    auto& state = checkState(window);
    if (state.waitingWalks.empty()) {
        state.walking = false;
        window.resumeWalkRunning = false;
        return;
    }
    auto begin = std::move(state.waitingWalks.front());
    state.waitingWalks.pop_front();
    begin();
}

} // namespace

std::string eventNameUrl(std::int32_t eventId)
{
    return lookupUrl(ServicePaths::getEventName, "eventId", eventId);
}

std::string collectionNameUrl(std::int32_t collectionId)
{
    return lookupUrl(ServicePaths::getColName, "colId", collectionId);
}

// The service names this parameter colId for image categories too.
std::string categoryNameUrl(std::int32_t categoryId)
{
    return lookupUrl(ServicePaths::getCatName, "colId", categoryId);
}

std::string spaceCheckUrl(double megabytes, const std::string& accountNo)
{
    return ServicePaths::webUrl(std::string(ServicePaths::photographerAjax) + "?flag=check_data_usage&upload_size="
                              + plugins::EncodeURLComponent(framework::Str(megabytes))
                              + "&pg_id=" + plugins::EncodeURLComponent(accountNo));
}

ResumeCheckState& checkState(WindowUpload& window)
{
    if (!window.resumeCheckState)
        window.resumeCheckState = std::make_shared<ResumeCheckState>();
    return *window.resumeCheckState;
}

std::size_t dropLines(WindowUpload& window, const std::function<bool(const std::string& line)>& drop)
{
    auto& lines = window.tempStrAr;
    auto& dropped = checkState(window).droppedLines;
    std::size_t count = 0;
    // Going backwards, an erase shifts only lines already tested. For A, B, C with B and C picked,
    // i is 2, 1, then 0: droppedLines gains C before B, and the count is 2.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!drop(lines[i]))
            continue;
        dropped.push_back(std::move(lines[i]));
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        ++count;
    }
    return count;
}

void walkLines(WindowUpload& window, std::vector<std::string> lines, std::function<void(const std::string& line)> step,
               std::function<void(WindowUpload& window)> done)
{
    const std::uint64_t run = window.resumeRun;
    const std::weak_ptr<WindowUpload> weak = std::static_pointer_cast<WindowUpload>(window.shared_from_this());
    // The walk reads its own list, so dropLines may shorten tempStrAr between slices without
    // shifting the walk's indexes.
    auto walked = std::make_shared<const std::vector<std::string>>(std::move(lines));
    auto& state = checkState(window);
    state.waitingWalks.push_back([weak, run, walked, step = std::move(step), done = std::move(done)] {
        const auto stillWanted = [weak, run] {
            const auto owner = weak.lock();
            if (!owner || owner->resumeRun != run)
                return false;
            if (owner->isOpen())
                return true;
            // nextWalk, which otherwise clears this flag, is not reached once a walk is broken
            // off. A replaced run returns earlier and leaves the flag to its successor.
            owner->resumeWalkRunning = false;
            return false;
        };
        framework::inSlices(
            walked->size(), [walked, step](std::size_t i) { step((*walked)[i]); },
            [weak, run, done] {
                if (const auto owner = weak.lock()) {
                    // done runs while walking is still true, so a walk asked for inside it queues
                    // behind those already waiting.
                    done(*owner);
                    nextWalk(*owner, run);
                }
            },
            stillWanted);
    });
    if (state.walking)
        return;
    state.walking = true;
    window.resumeWalkRunning = true;
    nextWalk(window, run);
}

// Lists and counters are reset together because counters such as tempColCounter index the id
// lists. droppedLines is left alone, as the queue file may still hold those lines.
void clearResumeLists(WindowUpload& window)
{
    window.catIdArray.clear();
    window.colIdArray.clear();
    window.eventIdArray.clear();
    window.eventIdsNotColsAll.clear();
    window.eventIdsNotColsFav.clear();
    window.missingFiles.clear();
    window.removedCatList.clear();
    window.removedColList.clear();
    window.removedEventList.clear();
    window.resumeFilesToUpload.clear();
    window.resumuploadItems.clear();
    window.tempStrAr.clear();
    window.tempAllEventCounter = 0;
    window.tempCatCounter = 0;
    window.tempColCounter = 0;
    window.tempEventCounter = 0;
    window.tempFavEventCounter = 0;
    window.totalResumeFileSizeToUpload = 0;
}

void closeProgressWindow()
{
    if (const auto window = activeProgressWindow)
        window->Close();
}

// Keeps the order of first arrival: 7, 3, 7 gives 7, 3.
void addOnce(std::vector<std::int32_t>& ids, std::int32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

} // namespace resume
