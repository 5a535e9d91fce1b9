#pragma once

#include "framework/Control.h"
#include "framework/InternetHeaders.h"
#include "framework/PostBody.h"

#include <cstdint>
#include <memory>
#include <string>

namespace framework {

class HttpSocketPrivate;

// An HTTP client held by a window or a job as a non-visual control. Carries
// one request at a time:
// - every HTTP response, whatever its status (a 404, a 500, a 302 too: no
//   redirect is followed), arrives as PageReceived (or DownloadComplete for a
//   download); Error is raised only when no complete response came (refused,
//   reset, name not found, TLS failure);
// - a new request abandons the one in flight, whose events never fire;
//   Disconnect, Close, closeControl and destruction abandon it the same way;
// - every request ends with Error(ErrorTimedOut) once it has gone
//   TimeoutSeconds (60 unless set; the test seams scale it) without progress
//   (connecting, bytes sent, the reply's head or bytes of its body);
// - asynchronous requests run off the interface thread, over kept-alive
//   connections that no two requests ever use at once, and only their
//   events come back to it; a request that fails on a kept-alive connection
//   before any answer goes once more on a new one (the server may have
//   closed the connection while it was idle), unless
//   setResendOnStaleConnection(false) was called;
// - a reply other than a download may hold up to 16 MiB; a longer one ends
//   with Error(ErrorNetwork) and none of it is kept;
// - a reply's head (status line, header lines) may hold 64 KiB in 100
//   lines, its status line 1 KiB, and so may what comes between two pieces
//   of a body (a chunk-size line, the end of the chunks); a reply past
//   these bounds, download or not, ends with Error(ErrorNetwork) once it
//   passes them, however fast it keeps coming;
// - a reply body whose end neither its length nor its chunks mark is taken
//   only when a TLS close_notify ends it; a body that a bare close ends, or
//   that is shorter than its announced length, ends with
//   Error(ErrorConnection);
// - https URLs always verify the certificate chain and the host name against
//   the system store plus the extra CA of the settings; no TLS error is ever
//   ignored, and one of the check ends with Error(ErrorCertificate);
// - HTTP/1.1 only, no cookies kept, no compression asked for, no proxy
//   unless httpProxyAddress is set.
// Nothing here writes a URL, a header or a body to any log.
class HTTPSocket : public Control {
public:
    // Values of ErrorCode and of the Error event's code.
    enum : int {
        ErrorNone = 0,
        ErrorTimedOut = -1,        // no progress within the request's time-out
        ErrorNetwork = 100,        // any other failure below HTTP
        ErrorConnection = 102,     // refused, reset or closed before a complete response
        ErrorHostNotFound = 103,
        ErrorSecureConnection = 104,  // the TLS handshake failed
        ErrorLocalFile = 105,      // a body file could not be read or a download file written
        ErrorInvalidUrl = 106,
        ErrorCertificate = 107,    // the server's certificate, or the host name it names, failed verification
    };

    HTTPSocket();
    ~HTTPSocket() override;

    bool applyProperty(const std::string& name, const PropertyValue& value) override;
    void closeControl() override;

    // Host (and port, when not 0) for request URLs that name no host.
    const std::string& Address() const { return address_; }
    void setAddress(const std::string& address) { address_ = address; }
    int Port() const { return port_; }
    void setPort(int port) { port_ = port; }
    // An HTTP proxy; none when the address is empty.
    const std::string& httpProxyAddress() const { return proxyAddress_; }
    void setHttpProxyAddress(const std::string& address) { proxyAddress_ = address; }
    int httpProxyPort() const { return proxyPort_; }
    void setHttpProxyPort(int port) { proxyPort_ = port; }
    // Secure sends http:// URLs over TLS as well (to the same host and port).
    bool Secure() const { return secure_; }
    void setSecure(bool secure) { secure_ = secure; }
    // Kept for the design settings; the client always offers TLS 1.2 or later.
    int ConnectionType() const { return connectionType_; }
    void setConnectionType(int type) { connectionType_ = type; }
    const std::string& CertificatePassword() const { return certificatePassword_; }
    void setCertificatePassword(const std::string& password) { certificatePassword_ = password; }
    // Kept for the design settings; requests never block the thread but the synchronous Post.
    bool Yield() const { return yield_; }
    void setYield(bool yield) { yield_ = yield; }
    // How long an asynchronous request may go without progress; from the next request on.
    int TimeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds > 0 ? seconds : 60; }
    // Whether a request that fails on a kept-alive connection before any
    // answer may go once more on a new one. Off for requests that create
    // something: the failed one may have reached the service, and a second
    // would create it twice.
    bool ResendOnStaleConnection() const { return resendOnStaleConnection_; }
    void setResendOnStaleConnection(bool resend) { resendOnStaleConnection_ = resend; }

    // The outcome of the last request that ended: 0 for a complete response
    // (any status), ErrorTimedOut, or one of the other codes above.
    int ErrorCode() const { return errorCode_; }
    // True while a request is in flight.
    bool isBusy() const;

    // The body and content type of the following posts (they stay set). Both
    // go out byte for byte; an empty content type sends none for an empty
    // body and "application/x-www-form-urlencoded" otherwise.
    void SetPostContent(const std::string& body, const std::string& contentType);
    void SetPostContent(PostBody body, const std::string& contentType);

    // Asynchronous requests; the result arrives as events.
    void Post(const std::string& url);
    void Get(const std::string& url);
    // Writes the response body into the file at filePath (created or
    // truncated, never through a symbolic link), then raises DownloadComplete.
    // The body may hold 1 GiB; a longer one ends with Error(ErrorNetwork),
    // and one whose announced length the file's disk has no room for ends
    // with Error(ErrorLocalFile) before any of it is written.
    void Get(const std::string& url, const std::string& filePath);

    // Posts and waits for the complete response, blocking the calling thread
    // without running any of its events; over the same connections, with
    // the same limits and error codes as the asynchronous requests. Gives up
    // when timeoutSeconds pass without progress (in place of TimeoutSeconds),
    // a time that the test seams scale; a time-out of 0 or less never gives up.
    // With overallSeconds above 0 it also gives up (as a time-out) once that
    // long has passed in all, however the reply trickles in.
    // Returns the body ("" on failure) and sets ErrorCode. Raises no events.
    std::string Post(const std::string& url, int timeoutSeconds, int overallSeconds = 0);

    // Abandon the request in flight, silently.
    void Disconnect();
    void Close();

    Event<void(const std::string& url, int httpStatus, const InternetHeaders& headers, const std::string& content)>
        PageReceived;
    Event<void(const std::string& url, int httpStatus, const InternetHeaders& headers, const std::string& filePath)>
        DownloadComplete;
    // Each time part of a response body arrives, for every kind of request;
    // totalBytes is the announced length, 0 when the server did not announce one.
    Event<void(std::int64_t bytesReceived, std::int64_t totalBytes, const std::string& newData)> ReceiveProgress;
    // Once per request, when it is under way on a connection.
    Event<void()> Connected;
    // Whenever more of the request body has gone out; totalBytes is the body's length.
    Event<void(std::int64_t bytesSent, std::int64_t totalBytes)> SendProgress;
    Event<void(int code)> Error;

private:
    friend class HttpSocketPrivate;

    enum class Method { Get, Post };
    void start(Method method, const std::string& url, const std::string* downloadPath);

    std::string address_;
    int port_ = 0;
    std::string proxyAddress_;
    int proxyPort_ = 0;
    bool secure_ = false;
    int connectionType_ = 0;
    std::string certificatePassword_;
    bool yield_ = false;
    int timeoutSeconds_ = 60;
    bool resendOnStaleConnection_ = true;

    PostBody postBody_;
    std::string postContentType_;
    int errorCode_ = ErrorNone;

    std::unique_ptr<HttpSocketPrivate> d_;
};

} // namespace framework
