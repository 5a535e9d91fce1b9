/*
 * Passes addresses and paths to the desktop through Qt and lists the user's mounted volumes,
 * unless a hook or the recording mode steps in. One shared state, guarded by one mutex, holds the
 * mode, the hooks and the recorded calls. Each operation reads that state under the lock, copies
 * the hook it needs and releases the lock before calling the hook or the desktop.
 */
#include "framework/Launcher.h"

#include "framework/FolderItem.h"

#include <QDesktopServices>
#include <QDir>
#include <QStorageInfo>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace framework {

namespace {

// The mutex guards every other field; code that needs a hook copies it out under the lock.
struct LauncherState final {
    std::mutex mutex;
    bool recordOnly = false;
    std::function<bool(const std::string&)> showURLHook;
    std::function<bool(const std::string&, bool)> launchHook;
    std::function<std::vector<std::string>()> volumesHook;
    std::vector<Launcher::Call> calls;
};

// Built on first use, which the language makes safe even when several threads arrive at once.
LauncherState& state()
{
    static LauncherState s;
    return s;
}

std::string userName()
{
    // The entry lies in storage that later calls may overwrite, so the name is copied out at once.
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return entry->pw_name;
    // With an empty name the per-user roots become "/media//" and "/run/media//", which no cleaned
    // path begins with, so only /mnt and /Volumes still match.
    return {};
}

// Where desktops mount removable media and disk images for the user.
bool isUserVolume(const std::string& mountPoint, const std::string& user)
{
    const std::vector<std::string> roots = {"/media/" + user + "/", "/run/media/" + user + "/", "/mnt/", "/Volumes/"};
    // Accepts only direct children of a root. For user "u", "/media/u/disk" passes,
    // "/media/u/disk/sub" fails because another slash follows the root, and "/mnt" fails because
    // it is not longer than "/mnt/".
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        return mountPoint.size() > root.size() && mountPoint.compare(0, root.size(), root) == 0
            && mountPoint.find('/', root.size()) == std::string::npos;
    });
}

std::vector<std::string> realVolumePaths()
{
    const std::string user = userName();
    std::vector<std::string> paths;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid())
            continue;
        // Cleaning removes trailing and doubled slashes, which the depth check and the search for
        // duplicates both rely on.
        const std::string mountPoint = QDir::cleanPath(storage.rootPath()).toStdString();
        if (isUserVolume(mountPoint, user))
            paths.push_back(mountPoint);
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first; it also gives
    // Volume() a steady order.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

bool Launcher::ShowURL(const std::string& url)
{
    std::function<bool(const std::string&)> hook;
    {
        // The lock ends with this block. The mutex is not recursive, so a hook that calls back
        // into Launcher, for example calls(), would deadlock if it ran inside.
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.recordOnly || s.showURLHook)
            s.calls.push_back({Call::Kind::ShowURL, url, false});
        // A hook wins over recording: with both set, the call is recorded once and the hook's
        // answer is returned.
        if (s.recordOnly && !s.showURLHook)
            return true;
        hook = s.showURLHook;
    }
    if (hook)
        return hook(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool Launcher::Launch(const std::string& path, bool activate)
{
    std::function<bool(const std::string&, bool)> hook;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.recordOnly || s.launchHook)
            s.calls.push_back({Call::Kind::Launch, path, activate});
        if (s.recordOnly && !s.launchHook)
            return true;
        hook = s.launchHook;
    }
    if (hook)
        return hook(path, activate);
    // A missing path fails here before the desktop is asked. F_OK tests existence only, and
    // neither a hook nor the recording mode reaches this check.
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::vector<std::shared_ptr<FolderItem>> Launcher::MountedVolumes()
{
    std::function<std::vector<std::string>()> hook;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        hook = s.volumesHook;
    }
    std::vector<std::shared_ptr<FolderItem>> volumes;
    // The hook's paths are taken in its own order, without the root filter or the sort. A path
    // that yields no item is skipped, so there may be fewer volumes than paths.
    for (const auto& path : hook ? hook() : realVolumePaths())
        if (auto item = folderItemFromPath(path))
            volumes.push_back(std::move(item));
    return volumes;
}

int Launcher::VolumeCount()
{
    // Each call lists the volumes afresh, so this count and a later Volume() may see different
    // sets; take one MountedVolumes() result where they must agree.
    return static_cast<int>(MountedVolumes().size());
}

std::shared_ptr<FolderItem> Launcher::Volume(int index)
{
    const auto volumes = MountedVolumes();
    // The negative test comes first, since -1 cast to size_t would become a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= volumes.size())
        return nullptr;
    return volumes[static_cast<std::size_t>(index)];
}

void Launcher::recordOnly(bool on)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Switching the mode leaves the calls already recorded in place; only reset() clears them.
    s.recordOnly = on;
}

void Launcher::setShowURLHook(std::function<bool(const std::string&)> hook)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // An empty function removes the hook.
    s.showURLHook = std::move(hook);
}

void Launcher::setLaunchHook(std::function<bool(const std::string&, bool)> hook)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.launchHook = std::move(hook);
}

void Launcher::setMountedVolumesHook(std::function<std::vector<std::string>()> hook)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.volumesHook = std::move(hook);
}

std::vector<Launcher::Call> Launcher::calls()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so callers can walk it while other threads record more.
    return s.calls;
}

std::vector<std::string> Launcher::shownURLs()
{
    std::vector<std::string> urls;
    for (const auto& call : calls())
        if (call.kind == Call::Kind::ShowURL)
            urls.push_back(call.target);
    return urls;
}

std::vector<std::string> Launcher::launchedPaths()
{
    std::vector<std::string> paths;
    for (const auto& call : calls())
        if (call.kind == Call::Kind::Launch)
            paths.push_back(call.target);
    return paths;
}

void Launcher::reset()
{
    // Everything is reset under one lock, so no other thread sees the hooks gone but the recording
    // mode still on.
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.recordOnly = false;
    s.showURLHook = nullptr;
    s.launchHook = nullptr;
    s.volumesHook = nullptr;
    s.calls.clear();
}

} // namespace framework
