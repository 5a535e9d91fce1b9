#include "framework/Settings.h"

#include <cstdlib>
#include <mutex>

namespace framework {
namespace {

std::string fromEnvironment(const char* name, const char* fallback)
{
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

} // namespace

const Settings& Settings::current()
{
    return storage();
}

void Settings::reload()
{
    storage() = read();
}

} // namespace framework
