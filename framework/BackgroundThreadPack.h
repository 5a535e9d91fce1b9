#pragma once

namespace framework {

// The component pack's background-thread part. The program registers it with
// the other plugin components and never uses it, so it offers nothing.
class BackgroundThreadPack final {
public:
    BackgroundThreadPack() = default;
};

} // namespace framework
