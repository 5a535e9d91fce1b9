#include "framework/private/HttpRequestSetup.h"

#include "framework/HTTPSocket.h"
#include "framework/Settings.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>

#include <filesystem>
#include <mutex>
#include <optional>

namespace framework {
namespace {

QUrl resolveUrl(const HttpClientSettings& settings, const std::string& text)
{
    QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    if (url.isValid() && url.host().isEmpty() && !settings.address.empty()) {
        const QString address = QString::fromStdString(settings.address);
        QUrl base(address.contains(QStringLiteral("://")) ? address : QStringLiteral("http://") + address);
        if (settings.port > 0 && base.port() < 0)
            base.setPort(settings.port);
        url = base.resolved(url);
    }
    url.setScheme(url.scheme().toLower());
    if (settings.secure && url.scheme() == QStringLiteral("http"))
        url.setScheme(QStringLiteral("https"));
    return url;
}

QNetworkProxy proxyFor(const HttpClientSettings& settings)
{
    // Never the environment's proxy: only the client's own setting counts.
    if (settings.proxyAddress.empty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(settings.proxyAddress),
                         static_cast<quint16>(settings.proxyPort > 0 && settings.proxyPort < 65536 ? settings.proxyPort : 80));
}

const QList<QSslCertificate>& systemCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

// The system's certificates plus those of the extra CA file. Decoding a PEM
// file costs OpenSSL some milliseconds, which every request would otherwise
// pay on the interface thread; the file is read again only when it changes.
QList<QSslCertificate> trustedCertificates(const std::string& caFile)
{
    struct Cached {
        std::string path;
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        QList<QSslCertificate> certificates;
    };
    static std::mutex mutex;
    static std::optional<Cached> cached;

    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(caFile, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(caFile, ec);
    std::lock_guard lock(mutex);
    if (ec || !cached || cached->path != caFile || cached->modified != modified || cached->size != size) {
        QList<QSslCertificate> trusted = systemCertificates();
        trusted += QSslCertificate::fromPath(QString::fromStdString(caFile), QSsl::Pem,
                                             QSslCertificate::PatternSyntax::FixedString);
        if (ec)
            return trusted;
        cached = Cached{caFile, modified, size, std::move(trusted)};
    }
    return cached->certificates;
}

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    const std::string& caFile = Settings::current().caFile;
    // Adding certificates turns off loading the system store on demand, so
    // the system's certificates go in explicitly.
    if (!caFile.empty())
        tls.setCaCertificates(trustedCertificates(caFile));
    return tls;
}

} // namespace

HttpRequestBuild buildHttpRequest(const HttpClientSettings& settings, bool isPost, const std::string& url,
                                  const PostBody& body, const std::string& contentType)
{
    HttpRequestBuild build;
    build.spec.url = resolveUrl(settings, url);
    const QString scheme = build.spec.url.scheme();
    if (!build.spec.url.isValid() || build.spec.url.host().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        build.errorCode = HTTPSocket::ErrorInvalidUrl;
        return build;
    }
    build.spec.isPost = isPost;
    if (isPost) {
        build.spec.body = body;
        build.spec.contentType = QByteArray::fromStdString(contentType);
    }
    build.spec.proxy = proxyFor(settings);
    build.spec.caFile = Settings::current().caFile;
    return build;
}

QByteArray postContentType(const HttpRequestSpec& spec, std::uint64_t bodyLength)
{
    // A body or a query without a type goes as a form (Qt Network would add
    // this type itself, and warn).
    if (spec.contentType.isEmpty() && (bodyLength > 0 || spec.url.hasQuery()))
        return QByteArrayLiteral("application/x-www-form-urlencoded");
    return spec.contentType;
}

void addQtTlsConfiguration(HttpRequestSpec& spec)
{
    spec.tls = tlsConfiguration();
}

QNetworkReply* sendHttpRequest(QNetworkAccessManager& manager, const HttpRequestSpec& spec, QIODevice* body)
{
    QNetworkRequest request(spec.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::Http2CleartextAllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(0);
    // Qt would ask for gzip and inflate behind our back: the progress counts
    // would then mix compressed and inflated bytes, and a server could hold a
    // slow reply back in its compressor.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (spec.tls)
        request.setSslConfiguration(*spec.tls);
    manager.setProxy(spec.proxy);

    if (!spec.isPost)
        return manager.get(request);

    const qint64 length = body ? body->size() : 0;
    const QByteArray contentType = postContentType(spec, static_cast<std::uint64_t>(length));
    // A raw header goes out as given; the known-header setter would reformat it.
    if (!contentType.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Content-Type"), contentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    return body ? manager.post(request, body) : manager.post(request, QByteArray());
}

bool isCompleteHttpResponse(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply.error();
    // Qt reports 4xx and 5xx statuses as errors; the response itself came whole.
    if (error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError)
        return true;
    if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        return error != QNetworkReply::ContentReSendError;
    return error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
}

int httpErrorCodeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return HTTPSocket::ErrorHostNotFound;
    case QNetworkReply::SslHandshakeFailedError:
        return HTTPSocket::ErrorSecureConnection;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return HTTPSocket::ErrorConnection;
    case QNetworkReply::ProtocolUnknownError:
        return HTTPSocket::ErrorInvalidUrl;
    default:
        return HTTPSocket::ErrorNetwork;
    }
}

int httpStatusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

InternetHeaders httpHeadersOf(const QNetworkReply& reply)
{
    InternetHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs())
        headers.append(name.toStdString(), value.toStdString());
    return headers;
}

} // namespace framework
