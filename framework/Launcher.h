#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {

class FolderItem;

// Hands addresses and files to the desktop: the default web browser, the
// application associated with a file, and the volumes mounted for the user.
//
// Tests never let anything really open: recordOnly(true) makes every call
// succeed and be recorded instead, and a fake launcher installed with
// setShowURLHook/setLaunchHook is called (and the call recorded) in place of
// the desktop. setMountedVolumesHook presents the folders it returns as the
// mounted volumes, e.g. a folder that a fake launcher created for a disk image.
class Launcher final {
public:
    Launcher() = delete;

    // Opens url in the default web browser.
    static bool ShowURL(const std::string& url);
    // Opens the file or folder at path with its default application; activate
    // (bring it to the front) is the desktop's to honour.
    static bool Launch(const std::string& path, bool activate = true);

    // The volumes mounted for the user (removable media and disk images, as
    // the desktop mounts them under /media/<user>, /run/media/<user>, /mnt or
    // /Volumes), in the order of their mount points.
    static std::vector<std::shared_ptr<FolderItem>> MountedVolumes();
    static int VolumeCount();
    // nil out of range (0-based, as the mounted volumes are counted).
    static std::shared_ptr<FolderItem> Volume(int index);

    // Seams for tests.
    struct Call final {
        enum class Kind { ShowURL, Launch };
        Kind kind = Kind::ShowURL;
        std::string target;  // the address or the file's path
        bool activate = false;
    };
    static void recordOnly(bool on);
    static void setShowURLHook(std::function<bool(const std::string& url)> hook);
    static void setLaunchHook(std::function<bool(const std::string& path, bool activate)> hook);
    static void setMountedVolumesHook(std::function<std::vector<std::string>()> hook);
    // Every call made while recording or while a hook was installed, in order.
    static std::vector<Call> calls();
    static std::vector<std::string> shownURLs();
    static std::vector<std::string> launchedPaths();
    // Back to the real desktop; forgets the recorded calls.
    static void reset();
};

} // namespace framework
