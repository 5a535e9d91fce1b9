// The upload policy and its signature, which every storage post carries.

#include "mainwindow/WindowUpload.h"

#include "framework/HTTPSecureSocket.h"
#include "framework/InternetHeaders.h"
#include "common/ServicePaths.h"
#include "transfer/UploadSignature.h"

#include <utility>

// Fetches the policy and signature pair and lets callers wait until it is settled. Requests share
// one socket, so an ask made while it is busy is only counted. Its reply and its error both lead
// to signatureRequestEnded, which sends one owed ask and then answers the waiters.
void WindowUpload::parseSignatureReply(const std::string& content)
{
    // A reply that cannot be read leaves the earlier pair in place.
    if (const auto reply = UploadSignature::read(content)) {
        signature = reply->signature;
        policy = reply->policy;
    }
}

void WindowUpload::HTTPSocketSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                    const std::string& content)
{
    parseSignatureReply(content);
    signatureRequestEnded();
}

void WindowUpload::HTTPSocketSignature_Error(int)
{
    signatureRequestEnded();
}

void WindowUpload::HTTPSocketDebugSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                         const std::string& content)
{
    parseSignatureReply(content);
}

void WindowUpload::askForSignature()
{
    if (HTTPSocketSignature->isBusy()) {
        ++signatureAsksOwed;
        return;
    }
    HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));
}

void WindowUpload::whenSignatureSettled(std::function<void(bool held)> then)
{
    if (HTTPSocketSignature->isBusy()) {
        signatureWaiters.push_back(std::move(then));
        return;
    }
    // With no request running, the callback runs before this method returns.
    then(!policy.empty() && !signature.empty());
}

void WindowUpload::signatureRequestEnded()
{
    // Whoever was told that the pair has been asked for again sees that
    // request reach the service, also when this reply brought a pair.
    if (signatureAsksOwed > 0) {
        --signatureAsksOwed;
        HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));
    }
    const bool held = !policy.empty() && !signature.empty();
    // Without a pair, the waiters stay queued for the owed request just posted.
    if (!held && HTTPSocketSignature->isBusy())
        return;
    // Emptied before the calls, so a callback that waits again joins a fresh list, not the one
    // being walked.
    for (auto& then : std::exchange(signatureWaiters, {}))
        then(held);
}
