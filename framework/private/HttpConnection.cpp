#include "framework/private/HttpConnection.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <list>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace framework::detail {
namespace {

// Until a request sets its own.
constexpr time_t kDefaultSeconds = 60;

// The system's trusted certificates, read once for the whole program: the
// bundle takes tens of milliseconds to parse (hundreds on a busy machine),
// and every new TLS connection would otherwise parse it again. Each
// connection still gets a store of its own (the network library adds to the
// store it is given, so one store is never shared between threads); the
// certificates in it are the same objects, counted.
class SystemCertificates final {
public:
    static const SystemCertificates& instance()
    {
        // Never destroyed: connection threads may still make stores while
        // the program's statics go at exit.
        static const auto* certificates = new SystemCertificates();
        return *certificates;
    }

    // A store of the system's certificates, with the system's folder of
    // hashed certificates looked up as a chain needs them.
    X509_STORE* newStore() const
    {
        X509_STORE* store = X509_STORE_new();
        if (!store)
            return nullptr;
        for (X509* certificate : certificates_)
            X509_STORE_add_cert(store, certificate);
        if (!folder_.empty())
            X509_STORE_load_path(store, folder_.c_str());
        return store;
    }

    // Where the system keeps its hashed certificates (SSL_CERT_DIR, as
    // OpenSSL's own defaults read it).
    const std::string& folder() const { return folder_; }

private:
    SystemCertificates()
    {
        const char* folder = std::getenv(X509_get_default_cert_dir_env());
        folder_ = folder ? folder : X509_get_default_cert_dir();
        // The defaults' file of certificates (SSL_CERT_FILE, else the
        // system's bundle) is read now; its folder is only looked up later.
        X509_STORE* store = X509_STORE_new();
        if (!store)
            return;
        X509_STORE_set_default_paths(store);
        if (STACK_OF(X509)* all = X509_STORE_get1_all_certs(store)) {
            for (int i = 0; i < sk_X509_num(all); ++i) {
                X509* certificate = sk_X509_value(all, i);
                if (X509_up_ref(certificate) == 1)
                    certificates_.push_back(certificate);
            }
            sk_X509_pop_free(all, X509_free);
        }
        X509_STORE_free(store);
    }

    std::vector<X509*> certificates_;
    std::string folder_;
};

// The system's certificates plus those of the extra CA file.
X509_STORE* trustedStore(const std::string& caFile)
{
    X509_STORE* store = SystemCertificates::instance().newStore();
    if (!store)
        return nullptr;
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

// The network library holds a reply's status line, header lines, chunk-size
// lines and trailers in memory whole, however long they grow, and takes its
// time-out only from a peer that stops sending: a peer that never ends a head
// would fill the memory. So the reply is read through a guard that counts what
// the library takes between the points where the reply shows progress (its
// head read whole, each piece of its body) and fails the read past the bounds.
// The status line has a bound of its own: the library matches it with a
// regular expression whose recursion grows with the line, tens of kilobytes of
// which overflow a thread's stack.
constexpr std::size_t kReplyHeadBytes = std::size_t{64} * 1024;
constexpr int kReplyHeadLines = 100;
constexpr std::size_t kStatusLineBytes = 1024;
constexpr std::string_view kStatusStart = "HTTP/";

struct ReplyGuard final {
    bool inHead = true;
    std::size_t sinceProgress = 0;
    // Within the head.
    int lines = 0;
    std::size_t lineLength = 0;
    std::string lineStart;
    bool overran = false;

    // Counts what the library has just read; false once past a bound.
    bool take(const char* data, std::size_t length)
    {
        sinceProgress += length;
        if (sinceProgress > kReplyHeadBytes)
            return overrun();
        if (!inHead)
            return true;
        for (std::size_t i = 0; i < length; ++i) {
            if (data[i] == '\n') {
                lineLength = 0;
                lineStart.clear();
                if (++lines > kReplyHeadLines)
                    return overrun();
                continue;
            }
            if (lineStart.size() < kStatusStart.size())
                lineStart.push_back(data[i]);
            // Every status line, also one after an interim 100 reply; no
            // header's name holds a "/".
            if (++lineLength > kStatusLineBytes && lineStart == kStatusStart)
                return overrun();
        }
        return true;
    }
    bool overrun()
    {
        overran = true;
        return false;
    }
};

thread_local ReplyGuard* activeGuard = nullptr;
thread_local bool replyOverran = false;

// The library's stream with the guard between it and the library.
class GuardedStream final : public httplib::Stream {
public:
    GuardedStream(httplib::Stream& inner, ReplyGuard& guard) : inner_(inner), guard_(guard) {}

    bool is_readable() const override { return inner_.is_readable(); }
    bool is_writable() const override { return inner_.is_writable(); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (guard_.overran)
            return -1;
        const ssize_t got = inner_.read(ptr, size);
        if (got > 0 && !guard_.take(ptr, static_cast<std::size_t>(got)))
            return -1;
        return got;
    }
    ssize_t write(const char* ptr, size_t size) override { return inner_.write(ptr, size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { inner_.get_remote_ip_and_port(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { inner_.get_local_ip_and_port(ip, port); }
    socket_t socket() const override { return inner_.socket(); }

private:
    httplib::Stream& inner_;
    ReplyGuard& guard_;
};

// Runs one request's exchange over the stream, guarded.
bool processGuarded(httplib::Stream& stream, const std::function<bool(httplib::Stream&)>& exchange)
{
    ReplyGuard guard;
    GuardedStream guarded(stream, guard);
    struct Active final {
        explicit Active(ReplyGuard& guard) { activeGuard = &guard; }
        ~Active() { activeGuard = nullptr; }
    } active(guard);
    const bool ok = exchange(guarded);
    if (guard.overran)
        replyOverran = true;
    return ok;
}

// Waits until the socket can be read or written, for the library's time-out.
bool socketReady(int fd, short events, time_t seconds, time_t microseconds)
{
    const auto milliseconds = static_cast<int>(std::min<long long>(
        static_cast<long long>(seconds) * 1000 + static_cast<long long>(microseconds) / 1000, INT_MAX));
    for (;;) {
        pollfd wanted{fd, events, 0};
        const int ready = ::poll(&wanted, 1, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// A TLS connection's stream, as the network library's own is (whose class it
// does not publish): reads and writes wait for the socket with the client's
// time-outs, and a record split over several packets is waited for a while.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(socket_t sock, SSL* ssl, time_t readSeconds, time_t readMicro, time_t writeSeconds, time_t writeMicro)
        : sock_(sock), ssl_(ssl), readSeconds_(readSeconds), readMicro_(readMicro), writeSeconds_(writeSeconds),
          writeMicro_(writeMicro)
    {
        SSL_clear_mode(ssl_, SSL_MODE_AUTO_RETRY);
    }

    bool is_readable() const override { return socketReady(sock_, POLLIN, readSeconds_, readMicro_); }
    bool is_writable() const override { return socketReady(sock_, POLLOUT, writeSeconds_, writeMicro_); }

    ssize_t read(char* ptr, size_t size) override
    {
        const int wanted = static_cast<int>(std::min<size_t>(size, INT_MAX));
        if (SSL_pending(ssl_) > 0)
            return SSL_read(ssl_, ptr, wanted);
        if (!is_readable())
            return -1;
        int got = SSL_read(ssl_, ptr, wanted);
        for (int tries = 0; got < 0 && SSL_get_error(ssl_, got) == SSL_ERROR_WANT_READ && tries < kRetries; ++tries) {
            if (SSL_pending(ssl_) > 0)
                return SSL_read(ssl_, ptr, wanted);
            if (!is_readable())
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            got = SSL_read(ssl_, ptr, wanted);
        }
        return got;
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        const int length = static_cast<int>(std::min<size_t>(size, INT_MAX));
        int written = SSL_write(ssl_, ptr, length);
        for (int tries = 0; written < 0 && SSL_get_error(ssl_, written) == SSL_ERROR_WANT_WRITE && tries < kRetries;
             ++tries) {
            if (!is_writable())
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            written = SSL_write(ssl_, ptr, length);
        }
        return written;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    static constexpr int kRetries = 1000;

    void addressOf(int (*look)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (look(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        char host[NI_MAXHOST] = {};
        char service[NI_MAXSERV] = {};
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                          NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }

    socket_t sock_;
    SSL* ssl_;
    time_t readSeconds_;
    time_t readMicro_;
    time_t writeSeconds_;
    time_t writeMicro_;
};

// The network library's clients, with every request's exchange guarded.
class PlainClient final : public httplib::ClientImpl {
public:
    using httplib::ClientImpl::ClientImpl;

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> exchange) override
    {
        return httplib::detail::process_client_socket(
            socket.sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_,
            [&exchange](httplib::Stream& stream) { return processGuarded(stream, exchange); });
    }
};

class TlsClient final : public httplib::SSLClient {
public:
    using httplib::SSLClient::SSLClient;

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> exchange) override
    {
        if (!socket.ssl)
            return false;
        TlsStream stream(socket.sock, socket.ssl, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                         write_timeout_usec_);
        return processGuarded(stream, exchange);
    }
};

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
    // serves, if any, and `stop` what makes body return soon at the end of
    // the program; false when no thread could start. What body holds is let
    // go before the thread counts as ended.
    bool spawn(const std::weak_ptr<HttpConnection>& tracked, std::function<void()> body,
               std::function<void()> stop = {})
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
            running_.push_back(Running{std::move(thread), std::move(ended), tracked, std::move(stop)});
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    // A connection whose requests run on a thread that is not its own (a
    // worker's): it is cut at the end with the others, so that the worker
    // waits for no reply then.
    void lend(const std::weak_ptr<HttpConnection>& connection)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(lent_, [](const std::weak_ptr<HttpConnection>& c) { return c.expired(); });
        lent_.push_back(connection);
    }

    void closeAll()
    {
        for (;;) {
            std::list<Running> running;
            std::vector<std::shared_ptr<HttpConnection>> lent;
            {
                std::lock_guard lock(mutex_);
                running.swap(running_);
                for (const auto& weak : std::exchange(lent_, {}))
                    if (auto connection = weak.lock())
                        lent.push_back(std::move(connection));
            }
            if (running.empty() && lent.empty())
                return;
            for (auto& r : running)
                if (const auto connection = r.connection.lock())
                    connection->retire();
            for (auto& r : running)
                if (r.stop)
                    r.stop();
            // Cuts what is under way; waits while a connection is still being made.
            for (auto& r : running)
                if (const auto connection = r.connection.lock())
                    connection->stop();
            for (const auto& connection : lent)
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
        std::function<void()> stop;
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
    std::vector<std::weak_ptr<HttpConnection>> lent_;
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
        auto tls = std::make_unique<TlsClient>(target_.host, target_.port);
        // Every certificate chain and host name is checked; nothing is ever let through.
        tls->enable_server_certificate_verification(true);
        // The store holds the system's certificates, and those of the extra
        // CA file where there is one. Naming the file, or else the system's
        // folder, keeps the library from parsing the system's bundle again
        // for this connection.
        const bool extraCa = !target_.caFile.empty() && caStamp_.exists;
        if (X509_STORE* store = extraCa ? trustedStore(target_.caFile) : SystemCertificates::instance().newStore()) {
            tls->set_ca_cert_store(store);
            if (extraCa)
                tls->set_ca_cert_path(target_.caFile);
            else if (!SystemCertificates::instance().folder().empty())
                tls->set_ca_cert_path({}, SystemCertificates::instance().folder());
        } else if (extraCa) {
            tls->set_ca_cert_path(target_.caFile);
        }
        if (SSL_CTX* context = tls->ssl_context()) {
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
            SSL_CTX_set_info_callback(context, noteTlsEvent);
        }
        client_ = std::move(tls);
    } else {
        client_ = std::make_unique<PlainClient>(target_.host, target_.port);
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
    replyOverran = false;
}

void HttpConnection::noteReplyHeadRead()
{
    ConnectionThreads::instance().armAfterLibraryState();
    if (activeGuard) {
        activeGuard->inHead = false;
        activeGuard->sinceProgress = 0;
    }
}

void HttpConnection::noteReplyBodyRead()
{
    if (activeGuard)
        activeGuard->sinceProgress = 0;
}

bool HttpConnection::replyPassedItsBounds()
{
    return replyOverran;
}

bool HttpConnection::closeNotifyRead()
{
    return tlsCloseNotifyRead;
}

void HttpConnection::closeAll()
{
    ConnectionThreads::instance().closeAll();
}

bool HttpConnection::spawnWorker(std::function<void()> body, std::function<void()> stop)
{
    return ConnectionThreads::instance().spawn({}, std::move(body), std::move(stop));
}

void HttpConnection::lendToCallers()
{
    ConnectionThreads::instance().lend(weak_from_this());
}

void HttpConnection::stop()
{
    std::lock_guard lock(clientMutex_);
    stopped_ = true;
    if (client_)
        client_->stop();
}

} // namespace framework::detail
