#include "framework/private/HttpConnection.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace framework::detail {
namespace {

// Asynchronous requests have no time-out of their own: the callers keep
// their own watch and abandon what takes too long.
constexpr time_t kNoTimeOutSeconds = 7 * 24 * 3600;
constexpr time_t kConnectSeconds = 120;

// The system's certificates plus those of the extra CA file.
X509_STORE* trustedStore(const std::string& caFile)
{
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return nullptr;
    X509_STORE_set_default_paths(store);
    X509_STORE_load_locations(store, caFile.c_str(), nullptr);
    return store;
}

// The connections' threads still running. They are detached, so that nothing
// on the interface thread ever waits for a connection to give up; at the end
// of the program they are cut off and waited for (briefly) before the network
// library's globals go away.
class LiveThreads final {
public:
    static LiveThreads& instance()
    {
        // OpenSSL's clean-up at exit must come after this registry's own.
        static const bool sslReady = OPENSSL_init_ssl(0, nullptr) == 1;
        static LiveThreads live;
        (void)sslReady;
        return live;
    }

    void enter(const std::weak_ptr<HttpConnection>& connection)
    {
        std::lock_guard lock(mutex_);
        ++count_;
        std::erase_if(connections_, [](const auto& c) { return c.expired(); });
        connections_.push_back(connection);
    }

    void leave()
    {
        std::lock_guard lock(mutex_);
        --count_;
        changed_.notify_all();
    }

    // Runs body on a detached thread counted here, `tracked` being the
    // connection it serves, if any; false when no thread could start. What
    // body holds is let go before the thread counts as ended.
    bool spawn(const std::weak_ptr<HttpConnection>& tracked, std::function<void()> body)
    {
        enter(tracked);
        try {
            std::thread([body = std::move(body)]() mutable {
                body();
                body = nullptr;
                LiveThreads::instance().leave();
            }).detach();
            return true;
        } catch (const std::system_error&) {
            leave();
            return false;
        }
    }

    ~LiveThreads()
    {
        std::vector<std::shared_ptr<HttpConnection>> running;
        {
            std::lock_guard lock(mutex_);
            for (const auto& weak : connections_)
                if (auto connection = weak.lock())
                    running.push_back(std::move(connection));
        }
        for (auto& connection : running) {
            connection->retire();
            try {
                std::thread([connection] { connection->stop(); }).detach();
            } catch (const std::system_error&) {
            }
        }
        running.clear();
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(2), [this] { return count_ == 0; });
    }

private:
    LiveThreads() = default;

    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
    std::vector<std::weak_ptr<HttpConnection>> connections_;
};

} // namespace

HttpConnection::HttpConnection(HttpTarget target)
    : target_(std::move(target))
    , caStamp_(stampOf(target_.caFile))
{
}

HttpConnection::~HttpConnection() = default;

HttpConnection::FileStamp HttpConnection::stampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modified = status.st_mtim;
    return stamp;
}

bool HttpConnection::serves(const HttpTarget& target) const
{
    return target == target_ && (!target.tls || target.caFile.empty() || stampOf(target.caFile) == caStamp_);
}

bool HttpConnection::execute(std::function<void()> task)
{
    std::lock_guard lock(tasksMutex_);
    if (!threadStarted_) {
        // The client closes on this thread too, off the interface thread.
        if (!LiveThreads::instance().spawn(weak_from_this(), [self = shared_from_this()] { self->serve(); }))
            return false;
        threadStarted_ = true;
    }
    tasks_.push_back(std::move(task));
    tasksChanged_.notify_all();
    return true;
}

void HttpConnection::serve()
{
    std::unique_lock lock(tasksMutex_);
    for (;;) {
        tasksChanged_.wait(lock, [this] { return retired_ || !tasks_.empty(); });
        if (tasks_.empty())
            return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

void HttpConnection::retire()
{
    std::lock_guard lock(tasksMutex_);
    retired_ = true;
    tasksChanged_.notify_all();
}

void HttpConnection::cut()
{
    retire();
    // Stopping waits while the client is still connecting, so it happens on
    // a thread of its own.
    LiveThreads::instance().spawn({}, [self = shared_from_this()] { self->stop(); });
}

httplib::ClientImpl* HttpConnection::client()
{
    std::lock_guard lock(clientMutex_);
    if (stopped_)
        return nullptr;
    if (client_)
        return client_.get();
    if (target_.tls) {
        auto tls = std::make_unique<httplib::SSLClient>(target_.host, target_.port);
        // Every certificate chain and host name is checked; nothing is ever let through.
        tls->enable_server_certificate_verification(true);
        // Without an extra CA file the library trusts the system's
        // certificates. With one, the store holds both, and naming the file
        // keeps the library from loading the system's a second time.
        if (!target_.caFile.empty() && caStamp_.exists) {
            if (X509_STORE* store = trustedStore(target_.caFile))
                tls->set_ca_cert_store(store);
            tls->set_ca_cert_path(target_.caFile);
        }
        if (SSL_CTX* context = tls->ssl_context())
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        client_ = std::move(tls);
    } else {
        client_ = std::make_unique<httplib::ClientImpl>(target_.host, target_.port);
    }
    // The request line goes out as the URL was encoded, byte for byte.
    client_->set_url_encode(false);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    client_->set_follow_location(false);
    client_->set_decompress(false);
    client_->set_connection_timeout(kConnectSeconds, 0);
    client_->set_read_timeout(kNoTimeOutSeconds, 0);
    client_->set_write_timeout(kNoTimeOutSeconds, 0);
    if (!target_.proxyHost.empty())
        client_->set_proxy(target_.proxyHost, target_.proxyPort);
    return client_.get();
}

void HttpConnection::stop()
{
    std::lock_guard lock(clientMutex_);
    stopped_ = true;
    if (client_)
        client_->stop();
}

} // namespace framework::detail
