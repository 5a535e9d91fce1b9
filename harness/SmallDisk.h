#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace drive {

// A file system of its own, a few hundred kilobytes of memory (tmpfs),
// mounted on a folder, so that a program's folder can turn full or
// read-only under it and be mended again, as a real disk does. Mounting
// needs the right to (root, with the capability to mount); ready() says
// whether it worked, error() why not. The file system goes when the object
// does.
class SmallDisk final {
public:
    SmallDisk(std::filesystem::path folder, std::uint64_t bytes, int mode = 0700);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Each returns "" when done, else why not.
    // Takes up every byte left with a file of its own.
    std::string fill();
    // Gives that room back.
    std::string makeRoom();
    // Mounts it again read-only, or writable.
    std::string setReadOnly(bool readOnly);

private:
    std::string options(bool readOnly) const;

    std::filesystem::path folder_;
    std::uint64_t bytes_;
    int mode_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace drive
