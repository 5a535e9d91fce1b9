#pragma once

namespace framework {

// The picture beside the text of a message box or message dialog. The values
// are the icon numbers the dialogs are designed with (1 is the caution sign).
enum class DialogIcon {
    None = -1,
    Note = 0,
    Caution = 1,
    Stop = 2,
    Question = 3,
};

} // namespace framework
