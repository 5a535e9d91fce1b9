#pragma once

#include <string>

namespace framework {
class InternetHeaders;
}

// What the main window leaves to the resume of queued uploads, which sits
// above it (resume/ResumeCheck.h): the check itself, which the version reply
// after a login begins, its end, and the replies of the clients it asks the
// service with.
class ResumeForMainWindow {
public:
    virtual ~ResumeForMainWindow() = default;

    virtual void DetectIncompleteUploads() = 0;
    // Ends the resume check under way, if any, where it stands: its requests
    // are abandoned and nothing it has gathered is acted on.
    virtual void endResumeCheck() = 0;

    // The first pass: do the queued events, collections and image categories
    // still exist?
    virtual void HTTPSocketEventName_PageReceived(const std::string& url, int httpStatus,
                                                  const framework::InternetHeaders& headers,
                                                  const std::string& content) = 0;
    virtual void HTTPSocketEventName_Error(int code) = 0;
    virtual void HTTPSocketColName_PageReceived(const std::string& url, int httpStatus,
                                                const framework::InternetHeaders& headers,
                                                const std::string& content) = 0;
    virtual void HTTPSocketColName_Error(int code) = 0;
    virtual void HTTPSocketCatName_PageReceived(const std::string& url, int httpStatus,
                                                const framework::InternetHeaders& headers,
                                                const std::string& content) = 0;
    virtual void HTTPSocketCatName_Error(int code) = 0;

    // Room for what is left.
    virtual void spaceTestResume_PageReceived(const std::string& url, int httpStatus,
                                              const framework::InternetHeaders& headers,
                                              const std::string& content) = 0;
    virtual void spaceTestResume_Error(int code) = 0;

    // The second pass: one job per queued collection, image category and
    // built-in collection of an event.
    virtual void HTTPSocketColName1_PageReceived(const std::string& url, int httpStatus,
                                                 const framework::InternetHeaders& headers,
                                                 const std::string& content) = 0;
    virtual void HTTPSocketColName1_Error(int code) = 0;
    virtual void HTTPSocketCatName1_PageReceived(const std::string& url, int httpStatus,
                                                 const framework::InternetHeaders& headers,
                                                 const std::string& content) = 0;
    virtual void HTTPSocketCatName1_Error(int code) = 0;
    virtual void HTTPSocketEventFavName_PageReceived(const std::string& url, int httpStatus,
                                                     const framework::InternetHeaders& headers,
                                                     const std::string& content) = 0;
    virtual void HTTPSocketEventFavName_Error(int code) = 0;
    virtual void HTTPSocketEventAllName_PageReceived(const std::string& url, int httpStatus,
                                                     const framework::InternetHeaders& headers,
                                                     const std::string& content) = 0;
    virtual void HTTPSocketEventAllName_Error(int code) = 0;
};
