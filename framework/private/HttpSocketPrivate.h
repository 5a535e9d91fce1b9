#pragma once

#include "framework/private/HttpRequestSetup.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace framework {

class HTTPSocket;

// The asynchronous machinery of one HTTPSocket. Each socket has a network
// manager of its own, so no client waits for a free connection behind the
// others (Qt allows only a few per host and manager) and keep-alive
// connections are never shared between clients.
class HttpSocketPrivate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpSocketPrivate)

public:
    explicit HttpSocketPrivate(HTTPSocket& owner);
    ~HttpSocketPrivate() override;

    void start(HttpRequestBuild build, std::string url, std::optional<std::string> downloadPath);
    // Drops the request in flight; none of its events fires afterwards.
    void abandon();
    bool isBusy() const { return busy_; }

private:
    // Counts the handlers of this object on the stack, so that a socket
    // destroyed from one of its own events leaves Qt's objects to the event
    // loop instead of deleting them under their running signal.
    class Dispatch;

    QNetworkAccessManager& manager();
    void onReadyRead(std::uint64_t generation);
    void onFinished(std::uint64_t generation);
    void noteConnected(std::uint64_t generation);
    void noteSent(std::uint64_t generation, std::int64_t sent, std::int64_t total);
    void failLater(int code);
    void detachReply();

    HTTPSocket& owner_;
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    std::uint64_t generation_ = 0;
    int dispatchDepth_ = 0;
    bool busy_ = false;
    bool connectedRaised_ = false;

    std::string url_;
    std::string content_;
    std::int64_t received_ = 0;
    std::unique_ptr<QFile> download_;
    std::string downloadPath_;
    bool downloadFailed_ = false;
};

} // namespace framework
