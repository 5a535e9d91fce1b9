#include "resume/ResumeSteps.h"

#include "framework/Text.h"
#include "shell/PluginFunctions.h"
#include "shell/ServicePaths.h"
#include "mainwindow/WindowUpload.h"
#include "resume/ResumeCheckState.h"
#include "resume/WindowProgress.h"
#include "shell/OpenWindows.h"

#include <algorithm>
#include <memory>

namespace resume {

namespace {

std::string lookupUrl(std::string_view path, const char* parameter, std::int32_t id)
{
    return ServicePaths::webUrl(std::string(path) + "?" + parameter + "="
                              + plugins::EncodeURLComponent(framework::Str(id)));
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
    if (!window.resumeCheck)
        window.resumeCheck = std::make_shared<ResumeCheckState>();
    return *window.resumeCheck;
}

std::size_t dropLines(WindowUpload& window, const std::function<bool(const std::string& line)>& drop)
{
    auto& lines = window.tempStrAr;
    auto& dropped = checkState(window).droppedLines;
    std::size_t count = 0;
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!drop(lines[i]))
            continue;
        dropped.push_back(std::move(lines[i]));
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        ++count;
    }
    return count;
}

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

void addOnce(std::vector<std::int32_t>& ids, std::int32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

} // namespace resume
