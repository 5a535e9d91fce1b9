#include "framework/private/RenameOrder.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace framework::detail {

namespace {

bool hasOption(std::string_view options, std::string_view wanted)
{
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// The type and super options of the mount of device major:minor, from
// /proc/self/mountinfo ("id parent major:minor root point options [tags] -
// type source superoptions").
bool mountOf(unsigned major, unsigned minor, std::string& type, std::string& superOptions)
{
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        if (!(fields >> id >> parent >> numbers) || numbers != device)
            continue;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos)
            continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string source;
        if (tail >> type >> source >> superOptions)
            return true;
    }
    return false;
}

} // namespace

bool ordersReplacingRename(std::string_view fileSystemType, std::string_view superOptions)
{
    if (fileSystemType != "ext4")
        return false;
    // data=journal orders too; it is rare, and left to the flush.
    return !hasOption(superOptions, "noauto_da_alloc") && !hasOption(superOptions, "data=writeback")
           && !hasOption(superOptions, "data=journal");
}

bool folderOrdersReplacingRename(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    // Never destroyed: the queue writer may still ask while the program's
    // statics are being torn down at exit.
    static auto& mutex = *new std::mutex;
    static auto& known = *new std::map<dev_t, bool>;
    std::lock_guard lock(mutex);
    if (const auto found = known.find(info.st_dev); found != known.end())
        return found->second;
    std::string type, superOptions;
    const bool orders =
        mountOf(major(info.st_dev), minor(info.st_dev), type, superOptions) && ordersReplacingRename(type, superOptions);
    known.emplace(info.st_dev, orders);
    return orders;
}

} // namespace framework::detail
