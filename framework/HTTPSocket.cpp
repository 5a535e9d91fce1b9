/*
 * Holds an HTTP client's settings and turns each get or post into a request that HttpSocketPrivate
 * carries out. A request is built from the settings and post content held when it starts.
 * Asynchronous calls all meet in start, while the blocking Post goes through postAndWait and gets
 * its outcome in errorCode_.
 */
#include "framework/HTTPSocket.h"

#include "framework/Seams.h"
#include "framework/private/HttpRequestSetup.h"
#include "framework/private/HttpSocketPrivate.h"

namespace framework {

HTTPSocket::HTTPSocket()
    : d_(std::make_unique<HttpSocketPrivate>(*this))
{
}

HTTPSocket::~HTTPSocket() = default;

bool HTTPSocket::applyProperty(const std::string& name, const PropertyValue& value)
{
    if (name == "Address")
        setAddress(propertyString(value));
    else if (name == "Port")
        setPort(propertyInt(value));
    else if (name == "httpProxyAddress")
        setHttpProxyAddress(propertyString(value));
    else if (name == "httpProxyPort")
        setHttpProxyPort(propertyInt(value));
    else if (name == "Secure")
        setSecure(propertyBool(value));
    else if (name == "ConnectionType")
        setConnectionType(propertyInt(value));
    else if (name == "CertificatePassword")
        setCertificatePassword(propertyString(value));
    else if (name == "yield")
        setYield(propertyBool(value));
    else
        return Control::applyProperty(name, value);
    return true;
}

void HTTPSocket::closeControl()
{
    // Abandoned first, so that no request is in flight when the base class closes the control.
    d_->abandon();
    Control::closeControl();
}

bool HTTPSocket::isBusy() const
{
    return d_->isBusy();
}

void HTTPSocket::SetPostContent(const std::string& body, const std::string& contentType)
{
    SetPostContent(PostBody(body), contentType);
}

void HTTPSocket::SetPostContent(PostBody body, const std::string& contentType)
{
    postBody_ = std::move(body);
    postContentType_ = contentType;
}

void HTTPSocket::Post(const std::string& url)
{
    start(Method::Post, url, nullptr);
}

void HTTPSocket::Get(const std::string& url)
{
    start(Method::Get, url, nullptr);
}

void HTTPSocket::Get(const std::string& url, const std::string& filePath)
{
    start(Method::Get, url, &filePath);
}

// A null downloadPath means the reply is delivered as content rather than written to a file. The
// path is copied into the optional, so the caller's string need only last for this call.
void HTTPSocket::start(Method method, const std::string& url, const std::string* downloadPath)
{
    if (isGone())
        return;
    const HttpClientSettings settings{address_, port_, proxyAddress_, proxyPort_, secure_};
    d_->start(buildHttpRequest(settings, method == Method::Post, url, postBody_, postContentType_), url,
              downloadPath ? std::optional<std::string>(*downloadPath) : std::nullopt,
              std::chrono::milliseconds(Seams::scaledMilliseconds(timeoutSeconds_ * 1000.0)),
              resendOnStaleConnection_);
}

std::string HTTPSocket::Post(const std::string& url, int timeoutSeconds, int overallSeconds)
{
    if (isGone())
        return {};
    // One request at a time: an asynchronous one still in flight is dropped, without events,
    // before the blocking one begins.
    d_->abandon();
    const HttpClientSettings settings{address_, port_, proxyAddress_, proxyPort_, secure_};
    // Zero and negative limits become 0, meaning no limit, and bypass the scaling. A time-out of 5
    // is 5000 ms before scaling; -1 gives 0.
    const int idle = timeoutSeconds > 0 ? Seams::scaledMilliseconds(timeoutSeconds * 1000.0) : 0;
    const int overall = overallSeconds > 0 ? Seams::scaledMilliseconds(overallSeconds * 1000.0) : 0;
    return HttpSocketPrivate::postAndWait(buildHttpRequest(settings, true, url, postBody_, postContentType_),
                                          std::chrono::milliseconds(idle), std::chrono::milliseconds(overall),
                                          resendOnStaleConnection_, errorCode_);
}

void HTTPSocket::Disconnect()
{
    d_->abandon();
}

void HTTPSocket::Close()
{
    d_->abandon();
}

} // namespace framework
