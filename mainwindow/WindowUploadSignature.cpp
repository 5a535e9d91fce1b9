// The upload policy and its signature, which every storage post carries.

#include "mainwindow/WindowUpload.h"

#include "framework/InternetHeaders.h"
#include "framework/Text.h"

void WindowUpload::parseSignatureReply(const std::string& content)
{
    const std::string reply = framework::Trim(content);
    if (reply.empty())
        return;
    // Both values are opaque: kept exactly as the service sent them.
    const auto fields = framework::Split(reply, "<sp>");
    if (fields.size() < 2)
        return;
    signature = fields[1];
    policy = fields[0];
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
