/*
 * Turns the client's settings, a URL text and a body into the full description of one request, or
 * into an error code. The URL is completed from the configured address first, because the checks
 * on host and scheme apply to the result. Body, proxy and CA file are filled in only after those
 * checks pass. postContentType is a separate step that needs the length of the body.
 */
#include "framework/private/HttpRequestSetup.h"

#include "framework/HTTPSocket.h"
#include "framework/Settings.h"

namespace framework {
namespace {

QUrl resolveUrl(const HttpClientSettings& settings, const std::string& text)
{
    QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    // Only a URL without a host is completed; one that names its host ignores the configured
    // address. With address "server" and port 8080, "/list" becomes path /list on server, port
    // 8080.
    if (url.isValid() && url.host().isEmpty() && !settings.address.empty()) {
        const QString address = QString::fromStdString(settings.address);
        QUrl base(address.contains(QStringLiteral("://")) ? address : QStringLiteral("http://") + address);
        // A port written in the address wins over the separate setting.
        if (settings.port > 0 && base.port() < 0)
            base.setPort(settings.port);
        url = base.resolved(url);
    }
    // The scheme comparisons here and in buildHttpRequest are case-sensitive.
    url.setScheme(url.scheme().toLower());
    // Only the scheme changes: a port given explicitly, such as 8080, is kept for https.
    if (settings.secure && url.scheme() == QStringLiteral("http"))
        url.setScheme(QStringLiteral("https"));
    return url;
}

} // namespace

HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType)
{
    // The settings are read on the calling thread, which is why the other overload takes the CA
    // file as an argument.
    return buildHttpRequest(settings, isPost, url, body, contentType, Settings::current().caFile);
}

HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType, const std::string& caFile)
{
    HttpRequestBuild build;
    build.spec.url = resolveUrl(settings, url);
    const QString scheme = build.spec.url.scheme();
    if (!build.spec.url.isValid() || build.spec.url.host().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        // The caller must look at errorCode first: apart from the URL, the spec still holds its
        // defaults.
        build.errorCode = HTTPSocket::ErrorInvalidUrl;
        return build;
    }
    build.spec.isPost = isPost;
    // Body and type given for a request that is not a post are dropped.
    if (isPost) {
        build.spec.body = body;
        build.spec.contentType = QByteArray::fromStdString(contentType);
    }
    // Never the environment's proxy: only the client's own setting counts.
    if (!settings.proxyAddress.empty()) {
        build.spec.proxyHost = settings.proxyAddress;
        // A port outside 1 to 65535 falls back to 80, so 0 and 70000 both give 80.
        build.spec.proxyPort = settings.proxyPort > 0 && settings.proxyPort < 65536 ? settings.proxyPort : 80;
    }
    build.spec.caFile = caFile;
    return build;
}

// A type that was given is kept as it is. An empty body sent to a URL ending in "?a=1" still gets
// the form type; without the query it gets none.
QByteArray postContentType(const HttpRequestSpec& spec, std::uint64_t bodyLength)
{
    // A body or a query without a type goes as a form, as browsers and the
    // service expect.
    if (spec.contentType.isEmpty() && (bodyLength > 0 || spec.url.hasQuery()))
        return QByteArrayLiteral("application/x-www-form-urlencoded");
    return spec.contentType;
}

} // namespace framework
