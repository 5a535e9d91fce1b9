#pragma once

#include "framework/private/HttpRequestSetup.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace framework {

struct [[nodiscard]] HttpBlockingResult final {
    int errorCode = 0;  // as HTTPSocket::ErrorCode
    std::string content;
};

// One request carried out on a helper thread with a network manager of its
// own, while the calling thread waits on a condition variable: the caller's
// event loop runs nothing meanwhile, not even the replies of its other clients.
class HttpBlockingRequest final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpBlockingRequest)

public:
    explicit HttpBlockingRequest(HttpRequestSpec spec);
    ~HttpBlockingRequest() override;

    // Runs the request; gives up after idleMilliseconds without progress, or
    // after overallMilliseconds in all (each never when 0).
    HttpBlockingResult perform(int idleMilliseconds, int overallMilliseconds = 0);

protected:
    void run() override;

private:
    void noteProgress();
    void finish(HttpBlockingResult result);

    const HttpRequestSpec spec_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point lastProgress_;
    bool done_ = false;
    HttpBlockingResult result_;
};

} // namespace framework
