#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The installer download: a zip archive (entries stored, not compressed) that
// holds a small disk-image file, built in memory.
class InstallerArchive final {
public:
    struct Entry {
        std::string name;
        std::string bytes;
    };

    InstallerArchive() = delete;

    // The archive the stand-in serves: one disk image of `imageSize` bytes.
    static std::string build(std::size_t imageSize = 256 * 1024);
    static std::string diskImage(std::size_t size);
    static std::string zip(const std::vector<Entry>& entries);
    static std::uint32_t crc32(std::string_view bytes);
};

} // namespace standin
