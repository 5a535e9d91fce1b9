#include "framework/private/HttpConnection.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <list>
#include <system_error>
#include <thread>

namespace framework::detail {
namespace {

// Until a request sets its own.
constexpr time_t kDefaultSeconds = 60;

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

// Whether the TLS connection of this thread's request has read the peer's
// close_notify: the only sign that a reply ended by a close is whole.
thread_local bool tlsCloseNotifyRead = false;

void noteTlsEvent(const SSL*, int where, int value)
{
    if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (value & 0xff) == SSL_AD_CLOSE_NOTIFY)
        tlsCloseNotifyRead = true;
}

// Every thread the connections run on, owned here: a thread that has ended
// is joined when the next one starts, and closeAll cuts every connection off
// and joins every thread, so that none of them still frees TLS state while
// the program tears down the platform or the TLS library.
class ConnectionThreads final {
public:
    static ConnectionThreads& instance()
    {
        // OpenSSL's clean-up at exit must come after this registry's own.
        static const bool sslReady = OPENSSL_init_ssl(0, nullptr) == 1;
        // Never destroyed: objects torn down at exit after the registry's
        // last join may still let a connection go, and must find it here.
        static ConnectionThreads* const threads = [] {
            auto* registry = new ConnectionThreads;
            std::atexit([] { instance().closeForGood(); });
            return registry;
        }();
        (void)sslReady;
        return *threads;
    }

    // Runs body on a thread of its own, `tracked` being the connection it
    // serves, if any; false when no thread could start. What body holds is
    // let go before the thread counts as ended.
    bool spawn(const std::weak_ptr<HttpConnection>& tracked, std::function<void()> body)
    {
        std::lock_guard lock(mutex_);
        // At exit no thread starts any more: nothing would join it.
        if (closed_)
            return false;
        reapEnded();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        try {
            std::thread thread([body = std::move(body), ended]() mutable {
                body();
                body = nullptr;
                *ended = true;
            });
            running_.push_back(Running{std::move(thread), std::move(ended), tracked});
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void closeAll()
    {
        for (;;) {
            std::list<Running> running;
            {
                std::lock_guard lock(mutex_);
                running.swap(running_);
            }
            if (running.empty())
                return;
            for (auto& r : running)
                if (const auto connection = r.connection.lock())
                    connection->retire();
            // Cuts what is under way; waits while a connection is still being made.
            for (auto& r : running)
                if (const auto connection = r.connection.lock())
                    connection->stop();
            for (auto& r : running)
                if (r.thread.joinable())
                    r.thread.join();
        }
    }

    // The network library makes what it parses reply heads with when it
    // reads its first one, and so tears that down at exit before any exit
    // handler registered earlier runs, while connections may still be
    // reading replies. The last join is registered once more after it, so
    // that it comes first.
    void armAfterLibraryState()
    {
        static std::once_flag armed;
        std::call_once(armed, [] { std::atexit([] { instance().closeForGood(); }); });
    }

    // The last join, at exit; whatever asks for a thread after it does its
    // work on its own thread instead.
    void closeForGood()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        closeAll();
    }

private:
    struct Running final {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
        std::weak_ptr<HttpConnection> connection;
    };

    ConnectionThreads() = default;

    void reapEnded()
    {
        for (auto it = running_.begin(); it != running_.end();) {
            if (*it->ended) {
                it->thread.join();
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::list<Running> running_;
    bool closed_ = false;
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
        if (!ConnectionThreads::instance().spawn(weak_from_this(), [self = shared_from_this()] { self->serve(); }))
            return false;
        threadStarted_ = true;
    }
    tasks_.push_back(std::move(task));
    taskOrRetire_.store(true, std::memory_order_release);
    tasksChanged_.notify_all();
    return true;
}

void HttpConnection::serve()
{
    std::unique_lock lock(tasksMutex_);
    for (;;) {
        if (tasks_.empty() && !retired_) {
            // A busy channel's next request usually comes within a few
            // hundred microseconds of its last reply; looking out for it a
            // little while spares waking this thread, and the interface
            // thread the call that wakes it.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kLookOutForNextTask;
            while (!taskOrRetire_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        tasksChanged_.wait(lock, [this] { return retired_ || !tasks_.empty(); });
        taskOrRetire_.store(retired_, std::memory_order_release);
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
    taskOrRetire_.store(true, std::memory_order_release);
    tasksChanged_.notify_all();
}

void HttpConnection::cut()
{
    retire();
    // Stopping waits while the client is still connecting, so it happens on
    // a thread of its own.
    if (!ConnectionThreads::instance().spawn({}, [self = shared_from_this()] { self->stop(); }))
        stop();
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
        if (SSL_CTX* context = tls->ssl_context()) {
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
            SSL_CTX_set_info_callback(context, noteTlsEvent);
        }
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
    client_->set_connection_timeout(kDefaultSeconds, 0);
    client_->set_read_timeout(kDefaultSeconds, 0);
    client_->set_write_timeout(kDefaultSeconds, 0);
    if (!target_.proxyHost.empty())
        client_->set_proxy(target_.proxyHost, target_.proxyPort);
    return client_.get();
}

void HttpConnection::setTimeout(std::chrono::milliseconds timeout)
{
    const auto seconds = static_cast<time_t>(timeout.count() / 1000);
    const auto micro = static_cast<time_t>((timeout.count() % 1000) * 1000);
    std::lock_guard lock(clientMutex_);
    if (!client_)
        return;
    client_->set_connection_timeout(seconds, micro);
    client_->set_read_timeout(seconds, micro);
    client_->set_write_timeout(seconds, micro);
}

void HttpConnection::forgetCloseNotify()
{
    tlsCloseNotifyRead = false;
}

bool HttpConnection::closeNotifyRead()
{
    return tlsCloseNotifyRead;
}

void HttpConnection::noteReplyHeadRead()
{
    ConnectionThreads::instance().armAfterLibraryState();
}

void HttpConnection::closeAll()
{
    ConnectionThreads::instance().closeAll();
}

void HttpConnection::stop()
{
    std::lock_guard lock(clientMutex_);
    stopped_ = true;
    if (client_)
        client_->stop();
}

} // namespace framework::detail
