/*
 * Joins the web address from the settings, read at each call, to a request path.
 */
#include "mainwindow/MainWindowRequests.h"

#include "framework/Settings.h"

namespace mainwindow {

std::string baseAddress(const std::string& setting)
{
    std::string base = setting;
    // Removes every trailing slash, so paths that begin with "/" join with just one.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::string webUrl(std::string_view pathAndQuery)
{
    return baseAddress(framework::Settings::current().webUrl) + std::string(pathAndQuery);
}

} // namespace mainwindow
