#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Stands in for the desktop during a self-update: opening a ".zip" archive
// unpacks its (stored) entries beside it, as the Finder does; opening a
// ".dmg" disk image mounts it, presenting a folder named like the image
// without ".dmg" among the mounted volumes. Every opening is recorded by the
// framework's launcher. Installed until Launcher::reset().
class MainWindowFakeLauncher final {
public:
    MainWindowFakeLauncher() = delete;

    // Volumes appear as folders in `volumes`; with mountImages off, opening
    // a disk image mounts nothing.
    static void install(const std::filesystem::path& volumes, bool mountImages = true);
};

} // namespace testsupport
