#pragma once

#include "framework/PostBody.h"

#include <QFile>
#include <QIODevice>

#include <memory>
#include <vector>

namespace framework {

// Serves a PostBody to Qt Network as one random-access device, reading the
// files only as the request goes out (and again if Qt has to resend).
class HttpPostBodyDevice final : public QIODevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpPostBodyDevice)

public:
    explicit HttpPostBodyDevice(PostBody body, QObject* parent = nullptr);
    ~HttpPostBodyDevice() override;

    // Opens the files and fixes the length; false when a file cannot be read.
    bool openBody();

    bool isSequential() const override { return false; }
    qint64 size() const override { return total_; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Segment final {
        qint64 start = 0;
        qint64 length = 0;
        std::shared_ptr<const std::string> bytes;
        std::unique_ptr<QFile> file;
    };

    PostBody body_;
    std::vector<Segment> segments_;
    qint64 total_ = 0;
    qint64 position_ = 0;
};

} // namespace framework
