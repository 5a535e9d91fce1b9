/*
 * Builds the settings from environment variables with built-in defaults and keeps them in one
 * shared object. The first call of current() or reload() fills it through storage(); later reads
 * of the environment happen only in reload(). The host checks below serve
 * plainEndpointOfAnotherHost().
 */
#include "framework/Settings.h"

#include <QString>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <mutex>

namespace framework {
namespace {

std::string fromEnvironment(const char* name, const char* fallback)
{
    // A variable that is set but empty counts as unset and gives the fallback.
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

Settings read()
{
    Settings s;
    s.webUrl = fromEnvironment("PLINTHWAY_WEB_URL", "https://www.plinthway.com");
    s.storageUrl = fromEnvironment("PLINTHWAY_STORAGE_URL", "https://plinthway-images.s3.amazonaws.com");
    s.installerUrl = fromEnvironment("PLINTHWAY_INSTALLER_URL", "https://www.plinthway.com");
    s.siteUrl = fromEnvironment("PLINTHWAY_SITE_URL", "https://www.venmarch.com");
    s.accessKeyId = fromEnvironment("PLINTHWAY_ACCESS_KEY_ID", "AKIAPLINTHWAYUPLOAD1");
    s.caFile = fromEnvironment("PLINTHWAY_CA_FILE", "");
    return s;
}

Settings& storage()
{
    static Settings settings = read();
    return settings;
}

bool isLoopback(const std::string& host)
{
    if (QString::fromStdString(host).compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6)
               || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

bool isPlainElsewhere(const std::string& address)
{
    const QUrl url(QString::fromStdString(address));
    return url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0
           && !isLoopback(url.host().toStdString());
}

} // namespace

std::optional<Settings::Setting> Settings::plainEndpointOfAnotherHost() const
{
    if (isPlainElsewhere(webUrl))
        return Setting{"PLINTHWAY_WEB_URL", webUrl};
    if (isPlainElsewhere(storageUrl))
        return Setting{"PLINTHWAY_STORAGE_URL", storageUrl};
    return std::nullopt;
}

const Settings& Settings::current()
{
    return storage();
}

void Settings::reload()
{
    // Assigns into the same object, so references from current() see the new values.
    storage() = read();
}

} // namespace framework
