#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class ClientImpl;
}

namespace framework::detail {

// Where a client's requests go and how: requests with the same target share
// one kept-alive connection.
struct HttpTarget final {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string proxyHost;  // none when empty
    int proxyPort = 0;
    std::string caFile;     // extra certificates trusted besides the system's
    friend bool operator==(const HttpTarget&, const HttpTarget&) = default;
};

// One HTTP client's connection, kept alive from request to request, with a
// thread of its own that carries out the requests one after another, so that
// neither sending nor waiting nor reading ever runs on the interface thread.
// The network library's client is made on that thread on first use, since
// loading the certificate store takes some milliseconds, and is closed there
// too once the connection is retired.
class HttpConnection final : public std::enable_shared_from_this<HttpConnection> {
public:
    explicit HttpConnection(HttpTarget target);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Whether requests to `target` can go over this connection: the same
    // target, and the CA file unchanged since the connection was made.
    bool serves(const HttpTarget& target) const;
    const HttpTarget& target() const { return target_; }

    // Runs the task on the connection's thread after those given before it;
    // false when no thread could be started.
    bool execute(std::function<void()> task);
    // No task comes any more: the thread ends, and closes the connection,
    // once those given are done.
    void retire();
    // Cuts off the request under way, which then fails at once, and retires
    // the connection. Never blocks the caller.
    void cut();

    // On the connection's thread: the client, made when first asked for;
    // null once the connection was cut.
    httplib::ClientImpl* client();
    // Whether a request has had its complete answer over this connection;
    // on the connection's thread.
    bool hasServed() const { return served_; }
    void noteServed() { served_ = true; }
    // Shuts the client down for good. Blocks while it is still connecting,
    // so never on the interface thread but at the end of the program.
    void stop();
    // On the connection's thread, before a request: how long it may go
    // without progress while connecting, sending or waiting for the reply.
    void setTimeout(std::chrono::milliseconds timeout);
    // On the connection's thread: whether the peer's TLS close_notify was
    // read since forgetCloseNotify, and whether a reply's head, or what came
    // between the pieces of its body, passed its bounds (64 KiB, 100 lines,
    // a status line of 1 KiB), which fails the request's read.
    static void forgetCloseNotify();
    static bool closeNotifyRead();
    static bool replyPassedItsBounds();
    // On the connection's thread, while a request runs: its reply's head has
    // been read whole (the library's own reading state exists from then on);
    // a piece of its body has been read.
    static void noteReplyHeadRead();
    static void noteReplyBodyRead();

    // Retires and cuts off every connection and joins every thread they run
    // on, the workers' too (each told to stop first); blocks while a
    // connection is still being made.
    static void closeAll();

    // Runs body on a worker thread of the program's own, joined at the latest
    // by closeAll, which first calls `stop` (it must make body return soon);
    // false when no thread could start.
    static bool spawnWorker(std::function<void()> body, std::function<void()> stop);
    // The connection's requests run on the threads of those who send them
    // (never through execute): closeAll cuts it all the same.
    void lendToCallers();

private:
    struct FileStamp final {
        bool exists = false;
        std::int64_t size = 0;
        std::timespec modified{};
        friend bool operator==(const FileStamp& a, const FileStamp& b)
        {
            return a.exists == b.exists && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
                   && a.modified.tv_nsec == b.modified.tv_nsec;
        }
    };
    static FileStamp stampOf(const std::string& path);
    void serve();

    const HttpTarget target_;
    const FileStamp caStamp_;

    std::mutex clientMutex_;
    std::unique_ptr<httplib::ClientImpl> client_;
    bool stopped_ = false;
    bool served_ = false;

    std::mutex tasksMutex_;
    std::condition_variable tasksChanged_;
    std::deque<std::function<void()>> tasks_;
    bool threadStarted_ = false;
    bool retired_ = false;
};

} // namespace framework::detail
