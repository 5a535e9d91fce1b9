#pragma once

#include <string>
#include <string_view>

namespace framework::detail {

// Whether a file system, mounted with these options (its type and the super
// block's options, as /proc/self/mountinfo lists them), writes a file's data
// out before it makes a rename that replaces another file with it durable,
// so that a power cut can bring back the old file or the new one, whole, but
// never an empty one, without the new file being flushed first. ext4 does so
// by default (its auto_da_alloc, in data=ordered mode); anything else, and
// ext4 mounted otherwise, is taken not to.
bool ordersReplacingRename(std::string_view fileSystemType, std::string_view superOptions);

// The same for the file system that holds folder, looked up once per device.
// False when the mount cannot be found.
bool folderOrdersReplacingRename(const std::string& folder);

} // namespace framework::detail
