#pragma once

#include "framework/InternetHeaders.h"
#include "framework/PostBody.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace framework {

namespace detail {
class HttpConnection;
struct HttpTarget;
} // namespace detail

// HTTP requests sent one after another from a worker thread (see
// WorkerThread.h), each blocking that thread until it ends, over kept-alive
// connections of the runner's own: no hand-over to another thread and back
// on the way of a request. Every request keeps the rules of HTTPSocket.h:
// any complete response is a reply whatever its status, no redirect is
// followed, the time-out counts from the request's last progress, the reply
// and its head are bounded, a reply cut off without its end is a failure,
// TLS verifies the chain and the host name against the system store plus the
// extra CA of the settings, and a request that fails on a kept-alive
// connection before any answer goes once more on a new one (unless the
// request forbids it). Nothing is written to any log.
//
// One thread runs the requests; cut() may come from any other.
class HttpRequestRunner final {
public:
    struct Request final {
        bool post = true;
        std::string url;
        // The body and its content type go out byte for byte; an empty content
        // type sends none for an empty body and a form's otherwise.
        PostBody body;
        std::string contentType;
        // How long the request may go without progress (connecting, sending,
        // waiting, reading); the caller applies the test seams' time scale.
        int timeoutMilliseconds = 60000;
        bool resendOnStaleConnection = true;
        // As an HTTPSocket's: a host for URLs that name none, an HTTP proxy
        // (none when empty), http:// sent over TLS.
        std::string address;
        int port = 0;
        std::string proxyAddress;
        int proxyPort = 0;
        bool secure = false;
    };

    struct Reply final {
        // 0 for a complete response (any status), else an HTTPSocket error code.
        int errorCode = 0;
        int status = 0;
        InternetHeaders headers;
        std::string content;
        bool complete() const { return errorCode == 0; }
    };

    // Reads the extra CA file's name from the settings: make it on the
    // interface thread.
    HttpRequestRunner();
    ~HttpRequestRunner();
    HttpRequestRunner(const HttpRequestRunner&) = delete;
    HttpRequestRunner& operator=(const HttpRequestRunner&) = delete;

    // What a request tells while it runs, on its thread: more of its body
    // went out; more of the reply (its head, a piece of its body) came in.
    struct Progress final {
        std::function<void()> sent;
        std::function<void()> received;
    };

    // Sends the request and blocks the calling thread until its end.
    Reply run(const Request& request, const Progress& progress = {});

    // From any thread, never blocking: the request under way ends at once
    // with ErrorConnection, its connection cut. A cut that comes while none
    // is under way ends the next one before it goes, unless clearCut() comes
    // first: whoever cuts knows that a request is under way or about to
    // start, and whoever runs them clears what came after one's end.
    void cut();
    void clearCut();

private:
    struct Resolved;
    std::shared_ptr<detail::HttpConnection> connectionFor(const detail::HttpTarget& target);
    const Resolved& resolve(const Request& request);

    const std::string caFile_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<detail::HttpConnection>> connections_;
    std::shared_ptr<detail::HttpConnection> inUse_;
    bool cut_ = false;
    std::atomic<bool> cancelled_{false};
    // The URLs last sent to, as resolve() made them; only the thread that
    // runs the requests touches them.
    std::vector<std::unique_ptr<Resolved>> resolved_;
};

} // namespace framework
