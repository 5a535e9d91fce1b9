#include "framework/private/HttpSocketPrivate.h"

#include "framework/HTTPSocket.h"
#include "framework/private/HttpPostBodyDevice.h"
#include "framework/private/TcpLowDelay.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace framework {

class HttpSocketPrivate::Dispatch final {
public:
    explicit Dispatch(HttpSocketPrivate& d)
        : d_(&d)
    {
        ++d.dispatchDepth_;
    }
    ~Dispatch()
    {
        if (d_)
            --d_->dispatchDepth_;
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    // False once a handler destroyed the socket.
    bool alive() const { return !d_.isNull(); }

private:
    QPointer<HttpSocketPrivate> d_;
};

namespace {

// Never writes through a symbolic link planted at the download's path.
std::unique_ptr<QFile> createDownloadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

HttpSocketPrivate::HttpSocketPrivate(HTTPSocket& owner)
    : owner_(owner)
{
}

HttpSocketPrivate::~HttpSocketPrivate()
{
    abandon();
    if (manager_) {
        if (dispatchDepth_ > 0)
            manager_->deleteLater();
        else
            delete manager_;
    }
}

QNetworkAccessManager& HttpSocketPrivate::manager()
{
    if (!manager_) {
        manager_ = new QNetworkAccessManager();
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager_->setStrictTransportSecurityEnabled(false);
        manager_->setAutoDeleteReplies(false);
        manager_->setTransferTimeout(0);
    }
    return *manager_;
}

void HttpSocketPrivate::start(HttpRequestBuild build, std::string url, std::optional<std::string> downloadPath)
{
    abandon();
    busy_ = true;
    url_ = std::move(url);
    if (build.errorCode != 0) {
        failLater(build.errorCode);
        return;
    }
    if (downloadPath) {
        download_ = createDownloadFile(*downloadPath);
        downloadPath_ = *downloadPath;
        if (!download_) {
            failLater(HTTPSocket::ErrorLocalFile);
            return;
        }
    }
    std::unique_ptr<HttpPostBodyDevice> body;
    if (build.spec.isPost) {
        body = std::make_unique<HttpPostBodyDevice>(build.spec.body);
        if (!body->openBody()) {
            failLater(HTTPSocket::ErrorLocalFile);
            return;
        }
    }

    reply_ = sendHttpRequest(manager(), build.spec, body.get());
    if (body)
        body.release()->setParent(reply_);

    const std::uint64_t generation = generation_;
    connect(reply_, &QNetworkReply::readyRead, this, [this, generation] { onReadyRead(generation); });
    connect(reply_, &QNetworkReply::finished, this, [this, generation] { onFinished(generation); });
    const auto connected = [this, generation] { noteConnected(generation); };
    connect(reply_, &QNetworkReply::encrypted, this, connected);
    connect(reply_, &QNetworkReply::requestSent, this, connected);
    connect(reply_, &QNetworkReply::metaDataChanged, this, connected);
    // A request that opens a connection: from then on the connection sends without delay.
    connect(reply_, &QNetworkReply::socketStartedConnecting, this, [] { detail::sendTcpWithoutDelay(); });
    connect(reply_, &QNetworkReply::encrypted, this, [] { detail::sendTcpWithoutDelay(); });
    connect(reply_, &QNetworkReply::uploadProgress, this, [this, generation](qint64 sent, qint64 total) {
        if (sent > 0)
            noteSent(generation, sent, total);
    });
}

void HttpSocketPrivate::abandon()
{
    ++generation_;
    detachReply();
    busy_ = false;
    connectedRaised_ = false;
    content_.clear();
    received_ = 0;
    download_.reset();
    downloadPath_.clear();
}

void HttpSocketPrivate::detachReply()
{
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    if (dispatchDepth_ > 0)
        reply->deleteLater();
    else
        delete reply;
}

void HttpSocketPrivate::failLater(int code)
{
    // Asynchronous like every other outcome, so that a handler never runs
    // inside the call that started the request.
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, code] {
            if (generation != generation_)
                return;
            Dispatch dispatch(*this);
            abandon();
            owner_.errorCode_ = code;
            owner_.Error(code);
        },
        Qt::QueuedConnection);
}

void HttpSocketPrivate::noteConnected(std::uint64_t generation)
{
    if (generation != generation_ || connectedRaised_)
        return;
    connectedRaised_ = true;
    Dispatch dispatch(*this);
    owner_.Connected();
}

void HttpSocketPrivate::noteSent(std::uint64_t generation, std::int64_t sent, std::int64_t total)
{
    if (generation != generation_)
        return;
    Dispatch dispatch(*this);
    noteConnected(generation);
    if (!dispatch.alive() || generation != generation_)
        return;
    owner_.SendProgress(sent, total);
}

void HttpSocketPrivate::onReadyRead(std::uint64_t generation)
{
    if (generation != generation_ || !reply_)
        return;
    Dispatch dispatch(*this);
    noteConnected(generation);
    if (!dispatch.alive() || generation != generation_ || !reply_)
        return;

    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty())
        return;
    if (download_) {
        if (download_->write(chunk) != chunk.size()) {
            abandon();
            owner_.errorCode_ = HTTPSocket::ErrorLocalFile;
            owner_.Error(HTTPSocket::ErrorLocalFile);
            return;
        }
    } else {
        content_.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    }
    received_ += chunk.size();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    const std::int64_t total = length.isValid() ? length.toLongLong() : 0;
    owner_.ReceiveProgress(received_, total, chunk.toStdString());
}

void HttpSocketPrivate::onFinished(std::uint64_t generation)
{
    if (generation != generation_ || !reply_)
        return;
    Dispatch dispatch(*this);
    if (reply_->bytesAvailable() > 0) {
        onReadyRead(generation);
        if (!dispatch.alive() || generation != generation_ || !reply_)
            return;
    }

    bool complete = isCompleteHttpResponse(*reply_);
    int code = complete ? HTTPSocket::ErrorNone : httpErrorCodeFor(reply_->error());
    const int status = httpStatusOf(*reply_);
    const InternetHeaders headers = httpHeadersOf(*reply_);
    const std::string url = url_;
    const std::string content = std::move(content_);
    const bool isDownload = static_cast<bool>(download_);
    const std::string downloadPath = downloadPath_;
    if (download_ && complete && !download_->flush()) {
        complete = false;
        code = HTTPSocket::ErrorLocalFile;
    }
    abandon();

    owner_.errorCode_ = code;
    if (!complete)
        owner_.Error(code);
    else if (isDownload)
        owner_.DownloadComplete(url, status, headers, downloadPath);
    else
        owner_.PageReceived(url, status, headers, content);
}

} // namespace framework
