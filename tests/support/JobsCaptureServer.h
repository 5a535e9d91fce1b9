#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A plain HTTP endpoint on loopback that keeps every request's raw target
// and bytes and answers each with one fixed reply: for tests that must see
// exactly what went over the wire. It reads requests itself, so nothing
// between the socket and the test parses or reorders them.
class JobsCaptureServer final {
public:
    struct Request final {
        std::string method;
        std::string target;  // path and query as sent
        std::string contentType;
        std::string body;
    };

    explicit JobsCaptureServer(int status = 204, std::string replyBody = {});
    ~JobsCaptureServer();
    JobsCaptureServer(const JobsCaptureServer&) = delete;
    JobsCaptureServer& operator=(const JobsCaptureServer&) = delete;

    std::string url() const;
    std::vector<Request> requests() const;
    std::vector<Request> requestsFor(const std::string& path) const;

private:
    void serve();
    void answer(int connection);

    const int status_;
    const std::string replyBody_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

} // namespace testsupport
