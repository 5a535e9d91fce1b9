#pragma once

namespace framework {

// The mouse pointer shapes the program asks for.
enum class MouseCursor {
    Standard,
    Arrow,
    FingerPointer,
    IBeam,
    Wait,
};

} // namespace framework
