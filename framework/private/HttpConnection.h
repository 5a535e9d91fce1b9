#pragma once

#include <cstdint>
#include <ctime>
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

// One HTTP client's connection, kept alive from request to request. The
// network library's client is made on first use, on the thread that sends,
// since loading the certificate store takes some milliseconds. One request
// at a time; stop() may come from any thread and cuts a request under way.
class HttpConnection final {
public:
    explicit HttpConnection(HttpTarget target);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Whether requests to `target` can go over this connection: the same
    // target, and the CA file unchanged since the connection was made.
    bool serves(const HttpTarget& target) const;
    const HttpTarget& target() const { return target_; }

    // The client, made when first asked for; null once stopped.
    httplib::ClientImpl* client();
    // Shuts the connection down; a request on it fails at once. Blocks while
    // the client is still connecting, so never call it on the interface thread.
    void stop();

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

    const HttpTarget target_;
    const FileStamp caStamp_;
    std::mutex mutex_;
    std::unique_ptr<httplib::ClientImpl> client_;
    bool stopped_ = false;
};

} // namespace framework::detail
