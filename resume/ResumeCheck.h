#pragma once

#include "mainwindow/ResumeForMainWindow.h"

class WindowUpload;

// The resume of queued uploads after a login, a part of the main window it
// acts on. It reads the upload queue file, offers to drop the lines of files
// that are gone, asks the service which of the queued events, collections and
// image categories still exist (the first pass) and whether the account has
// room, then rebuilds one job per collection, image category and built-in
// collection of an event from the lines that are left (the second pass).
// What it works with is the main window's state (its resume properties).
class ResumeCheck final : public ResumeForMainWindow {
public:
    explicit ResumeCheck(WindowUpload& window);
    ResumeCheck(const ResumeCheck&) = delete;
    ResumeCheck& operator=(const ResumeCheck&) = delete;

    // ---- The start and the end (ResumeCheck.cpp) ---------------------------

    void DetectIncompleteUploads() override;
    void endResumeCheck() override;
    // Takes the lines the check dropped out of the upload queue file.
    void UpdateFile();

    // ---- The first pass (ResumeCheckFirstPass.cpp) ---------------------------

    void HTTPSocketEventName_PageReceived(const std::string& url, int httpStatus,
                                          const framework::InternetHeaders& headers,
                                          const std::string& content) override;
    void HTTPSocketEventName_Error(int code) override;
    void HTTPSocketColName_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers,
                                        const std::string& content) override;
    void HTTPSocketColName_Error(int code) override;
    void HTTPSocketCatName_PageReceived(const std::string& url, int httpStatus,
                                        const framework::InternetHeaders& headers,
                                        const std::string& content) override;
    void HTTPSocketCatName_Error(int code) override;

    // ---- Room, and the second pass (ResumeCheckJobs.cpp) ---------------------

    void spaceTestResume_PageReceived(const std::string& url, int httpStatus,
                                      const framework::InternetHeaders& headers,
                                      const std::string& content) override;
    void spaceTestResume_Error(int code) override;
    void HTTPSocketColName1_PageReceived(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers,
                                         const std::string& content) override;
    void HTTPSocketColName1_Error(int code) override;
    void HTTPSocketCatName1_PageReceived(const std::string& url, int httpStatus,
                                         const framework::InternetHeaders& headers,
                                         const std::string& content) override;
    void HTTPSocketCatName1_Error(int code) override;
    void HTTPSocketEventFavName_PageReceived(const std::string& url, int httpStatus,
                                             const framework::InternetHeaders& headers,
                                             const std::string& content) override;
    void HTTPSocketEventFavName_Error(int code) override;
    void HTTPSocketEventAllName_PageReceived(const std::string& url, int httpStatus,
                                             const framework::InternetHeaders& headers,
                                             const std::string& content) override;
    void HTTPSocketEventAllName_Error(int code) override;

private:
    WindowUpload& window_;
};
