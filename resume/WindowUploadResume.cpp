// The resume of queued uploads: the least the main window needs until the
// resume check is built here in full.

#include "mainwindow/WindowUpload.h"

#include "framework/InternetHeaders.h"

void WindowUpload::DetectIncompleteUploads()
{
    // Every run of the check starts from nothing.
    catIdArray.clear();
    colIdArray.clear();
    eventIdArray.clear();
    eventIdsNotColsAll.clear();
    eventIdsNotColsFav.clear();
    missingFiles.clear();
    removedCatList.clear();
    removedColList.clear();
    removedEventList.clear();
    resumeFilesToUpload.clear();
    resumuploadItems.clear();
    tempStrAr.clear();
    tempAllEventCounter = 0;
    tempCatCounter = 0;
    tempColCounter = 0;
    tempEventCounter = 0;
    tempFavEventCounter = 0;
    totalResumeFileSizeToUpload = 0;
}

void WindowUpload::UpdateFile() {}

void WindowUpload::HTTPSocketEventName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                    const std::string&)
{
}
void WindowUpload::HTTPSocketEventName_Error(int) {}
void WindowUpload::HTTPSocketColName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                  const std::string&)
{
}
void WindowUpload::HTTPSocketColName_Error(int) {}
void WindowUpload::spaceTestResume_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                const std::string&)
{
}
void WindowUpload::HTTPSocketColName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string&)
{
}
void WindowUpload::HTTPSocketColName1_Error(int) {}
void WindowUpload::HTTPSocketEventFavName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                       const std::string&)
{
}
void WindowUpload::HTTPSocketEventFavName_Error(int) {}
void WindowUpload::HTTPSocketEventAllName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                       const std::string&)
{
}
void WindowUpload::HTTPSocketEventAllName_Error(int) {}
void WindowUpload::HTTPSocketCatName_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                  const std::string&)
{
}
void WindowUpload::HTTPSocketCatName_Error(int) {}
void WindowUpload::HTTPSocketCatName1_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                   const std::string&)
{
}
void WindowUpload::HTTPSocketCatName1_Error(int) {}
