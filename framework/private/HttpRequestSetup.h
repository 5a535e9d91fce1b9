#pragma once

#include "framework/InternetHeaders.h"
#include "framework/PostBody.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

class QIODevice;
class QNetworkAccessManager;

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
    QNetworkProxy proxy;
    // See addQtTlsConfiguration; none for the other requests, since making
    // even Qt's default TLS settings costs the interface thread on every request.
    std::optional<QSslConfiguration> tls;
    // The extra CA file of the settings, for clients outside Qt Network.
    std::string caFile;
};

struct HttpRequestBuild final {
    HttpRequestSpec spec;
    int errorCode = 0;  // not 0: the request cannot be sent
};

HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType);

// The Content-Type a post goes with; empty for none.
QByteArray postContentType(const HttpRequestSpec& spec, std::uint64_t bodyLength);

// Adds Qt's TLS settings to the request; only requests sent through Qt
// Network use them.
void addQtTlsConfiguration(HttpRequestSpec& spec);

// Sends the request. body is an open device for a post, null for a get.
QNetworkReply* sendHttpRequest(QNetworkAccessManager& manager, const HttpRequestSpec& spec, QIODevice* body);

// True when the reply holds a complete HTTP response, whatever its status.
bool isCompleteHttpResponse(const QNetworkReply& reply);
// The Error code for a reply that ended without a complete response.
int httpErrorCodeFor(QNetworkReply::NetworkError error);
int httpStatusOf(const QNetworkReply& reply);
InternetHeaders httpHeadersOf(const QNetworkReply& reply);

} // namespace framework
