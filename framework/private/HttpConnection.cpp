#include "framework/private/HttpConnection.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/stat.h>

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

httplib::ClientImpl* HttpConnection::client()
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (client_)
        client_->stop();
}

} // namespace framework::detail
