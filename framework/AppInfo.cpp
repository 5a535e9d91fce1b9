/*
 * Static access to the version numbers; nothing is cached here, so each call asks appVersion()
 * afresh and follows a seam changed since the last one.
 */
#include "framework/AppInfo.h"

#include "framework/AppVersion.h"

namespace framework {

int AppInfo::MajorVersion()
{
    return appVersion().major;
}

int AppInfo::MinorVersion()
{
    return appVersion().minor;
}

int AppInfo::BugVersion()
{
    return appVersion().bug;
}

std::string AppInfo::VersionText()
{
    const AppVersionNumbers version = appVersion();
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.bug);
}

} // namespace framework
