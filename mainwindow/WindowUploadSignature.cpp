// The upload policy and its signature, which every storage post carries.

#include "mainwindow/WindowUpload.h"

#include "framework/InternetHeaders.h"
#include "transfer/UploadSignature.h"

void WindowUpload::parseSignatureReply(const std::string& content)
{
    if (const auto reply = UploadSignature::read(content)) {
        signature = reply->signature;
        policy = reply->policy;
    }
}

void WindowUpload::HTTPSocketSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                    const std::string& content)
{
    parseSignatureReply(content);
}

void WindowUpload::HTTPSocketDebugSignature_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                         const std::string& content)
{
    parseSignatureReply(content);
}
