/*
 * Fills two hooks of the framework's launcher, so that opening an archive or a disk image acts on
 * the test's own folders. The launch hook chooses by the path's ending and returns whether the
 * opening worked. A mounted image is just a folder made in `volumes`, which the second hook lists
 * on each call. Both lambdas hold their own copy of that path and so can run after install has
 * returned.
 */
#include "support/MainWindowFakeLauncher.h"

#include "framework/Launcher.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

namespace {

// Reads an unsigned little-endian number, highest byte first: the bytes 50 4b 03 04 with width 4
// give 0x04034b50. The caller must make sure that `width` bytes from `at` on exist.
std::uint32_t little(const std::string& bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes the stored entries of a zip archive into `folder`; never through a
// link, and never outside the folder.
bool unpack(const std::filesystem::path& archive, const std::filesystem::path& folder)
{
    std::ifstream in(archive, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    bool any = false;
    // A local file header has 30 fixed bytes, so the field reads below stay in range. The walk
    // ends at the first other signature.
    while (at + 30 <= bytes.size() && little(bytes, at, 4) == 0x04034b50) {
        const auto method = little(bytes, at + 8, 2);
        const auto size = little(bytes, at + 18, 4);
        const auto nameLength = little(bytes, at + 26, 2);
        const auto extraLength = little(bytes, at + 28, 2);
        const std::size_t data = at + 30 + nameLength + extraLength;
        // Method 0 means stored. A refused entry ends the unpacking, but entries written before it
        // stay on the disk.
        if (method != 0 || data + size > bytes.size())
            return false;
        const std::string name = bytes.substr(at + 30, nameLength);
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return false;
        const auto target = folder / name;
        if (std::filesystem::is_symlink(target))
            return false;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data() + data, static_cast<std::streamsize>(size));
        any = static_cast<bool>(out);
        // For a header at 0 with a 5-byte name, no extra field and 10 bytes of data, `data` is 35
        // and the next header is looked for at 45.
        at = data + size;
    }
    return any;
}

} // namespace

void MainWindowFakeLauncher::install(const std::filesystem::path& volumes, bool mountImages)
{
    std::filesystem::create_directories(volumes);
    framework::Launcher::setLaunchHook([volumes, mountImages](const std::string& path, bool) {
        const std::filesystem::path item(path);
        if (endsWith(path, ".zip"))
            return unpack(item, item.parent_path());
        if (endsWith(path, ".dmg")) {
            if (!std::filesystem::is_regular_file(item))
                return false;
            if (mountImages)
                std::filesystem::create_directories(volumes / item.stem());
            return true;
        }
        return std::filesystem::exists(item);
    });
    framework::Launcher::setMountedVolumesHook([volumes] {
        std::vector<std::string> mounted;
        for (const auto& entry : std::filesystem::directory_iterator(volumes))
            if (entry.is_directory())
                mounted.push_back(entry.path().string());
        // Directory iteration has no fixed order; sorting gives the callers a stable list.
        std::sort(mounted.begin(), mounted.end());
        return mounted;
    });
}

} // namespace testsupport
