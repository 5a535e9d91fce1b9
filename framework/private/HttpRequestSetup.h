#pragma once

#include "framework/PostBody.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <string>

namespace framework {

// The client settings that shape a request.
struct HttpClientSettings final {
    std::string address;
    int port = 0;
    std::string proxyAddress;
    int proxyPort = 0;
    bool secure = false;
};

// Everything one request needs. Built on the user-interface thread (it reads
// the settings there) and usable on any thread afterwards.
struct HttpRequestSpec final {
    bool isPost = false;
    QUrl url;
    PostBody body;
    QByteArray contentType;
    std::string proxyHost;  // no proxy when empty
    int proxyPort = 0;
    // The extra CA file of the settings.
    std::string caFile;
};

struct HttpRequestBuild final {
    HttpRequestSpec spec;
    int errorCode = 0;  // not 0: the request cannot be sent
};

HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType);
// The same with the extra CA file given, for a thread that must not read the
// settings.
HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType, const std::string& caFile);

// The Content-Type a post goes with; empty for none.
QByteArray postContentType(const HttpRequestSpec& spec, std::uint64_t bodyLength);

} // namespace framework
