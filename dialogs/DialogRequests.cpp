/*
 * Joins the configured web address and a path; the address loses its trailing slashes, so the path
 * must start with its own.
 */
#include "dialogs/DialogRequests.h"

#include "framework/Settings.h"

namespace dialogs {

std::string webUrl(std::string_view pathAndQuery)
{
    std::string base = framework::Settings::current().webUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(pathAndQuery);
}

} // namespace dialogs
