/*
 * Builds the version part by part: a seam that holds a value wins, otherwise the compiled-in
 * number stands.
 */
#include "framework/AppVersion.h"

#include "framework/Seams.h"

#ifndef PLINTHWAY_VERSION_MAJOR
// A build that defines the major number must define the other two as well.
#define PLINTHWAY_VERSION_MAJOR 1
#define PLINTHWAY_VERSION_MINOR 0
#define PLINTHWAY_VERSION_BUG 0
#endif

namespace framework {

AppVersionNumbers appVersion()
{
    const Seams& seams = Seams::instance();
    return AppVersionNumbers{
        seams.majorVersion.value_or(PLINTHWAY_VERSION_MAJOR),
        seams.minorVersion.value_or(PLINTHWAY_VERSION_MINOR),
        seams.bugVersion.value_or(PLINTHWAY_VERSION_BUG),
    };
}

} // namespace framework
