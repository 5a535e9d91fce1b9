#pragma once

#include <string>

namespace framework {

// Which of a MessageDialog's three buttons.
enum class MessageDialogButtonRole {
    Action,
    Alternate,
    Cancel,
};

// One button of a MessageDialog, as the dialog will show it.
struct MessageDialogButton final {
    std::string Caption;
    bool Visible = false;
    bool Default = false;  // pressed by Return
    bool Cancel = false;   // pressed by Escape and by closing the dialog
};

} // namespace framework
