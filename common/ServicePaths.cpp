/*
 * Joins base addresses, read from the settings on each call, with a path. Trailing slashes are
 * stripped from the base, so the path has to bring its own leading one.
 */
#include "common/ServicePaths.h"

#include "framework/Settings.h"

namespace ServicePaths {

std::string baseAddress(const std::string& setting)
{
    std::string base = setting;
    // Strips every trailing slash: "base//" gives "base", and "/" alone gives an empty string.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::string webUrl(std::string_view pathAndQuery)
{
    return baseAddress(framework::Settings::current().webUrl) + std::string(pathAndQuery);
}

std::string storageUrl()
{
    return baseAddress(framework::Settings::current().storageUrl) + "/";
}

std::string installerUrl(std::string_view path)
{
    return baseAddress(framework::Settings::current().installerUrl) + std::string(path);
}

std::string siteUrl(std::string_view path)
{
    return baseAddress(framework::Settings::current().siteUrl) + std::string(path);
}

} // namespace ServicePaths
