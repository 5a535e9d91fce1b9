#pragma once

#include "standin/ObjectStore.h"
#include "standin/StandinModel.h"
#include "standin/StoragePolicy.h"

#include <map>
#include <string>
#include <string_view>

namespace standin {

// Decoded query parameters, as the server parsed them.
using Query = std::multimap<std::string, std::string>;

struct WebReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

// The service's web endpoint: every "/gallery/..." request, answered in the
// plain-text forms the uploader reads.
class WebEndpoint final {
public:
    WebEndpoint(StandinModel& model, const ObjectStore& objects, const StoragePolicy& policy);
    WebEndpoint(const WebEndpoint&) = delete;
    WebEndpoint& operator=(const WebEndpoint&) = delete;

    bool handles(const std::string& path) const;
    WebReply answer(const std::string& path, const Query& query);

    // The storage key an upload of `fileName` stored under `newName` has.
    static std::string objectKeyFor(const std::string& accountNo, int eventId, const std::string& newName,
                                    const std::string& fileName);
    // Megabytes as the space reply writes them: at most two decimals, no trailing zeros.
    static std::string formatMB(double mb);

    static constexpr const char* kLoginRefused = "Please enter correct usename and password";
    static constexpr const char* kLoginExpired = "Your Venmarch Plinthway account has expired. Please renew your subscription to log in.";
    static constexpr const char* kRegistered = "SUCCESS";
    // After "UNSUCCESSFUL: ", the answer to a registration of a name that is
    // registered already (a registration asked again after its reply was
    // lost): the uploader counts it as registered.
    static constexpr const char* kRegisteredAlready = "this file is registered already";

private:
    using Handler = WebReply (WebEndpoint::*)(const Query&);

    WebReply photographerAjax(const Query& q);
    WebReply login(const Query& q);
    WebReply dataUsage(const Query& q);
    WebReply events(const Query& q);
    WebReply collections(const Query& q);
    WebReply categories(const Query& q);
    WebReply signature(const Query& q);
    WebReply uniqueFileName(const Query& q);
    WebReply newUpload(const Query& q);
    WebReply eventName(const Query& q);
    WebReply collectionName(const Query& q);
    WebReply categoryName(const Query& q);
    WebReply createEventDashboard(const Query& q);
    WebReply createEvent(const Query& q);
    WebReply createCollection(const Query& q);
    WebReply createCategory(const Query& q);
    WebReply forgotPassword(const Query& q);
    WebReply versionCheck(const Query& q);

    StandinModel& model_;
    const ObjectStore& objects_;
    const StoragePolicy& policy_;
    const std::map<std::string_view, Handler> handlers_;
};

} // namespace standin
