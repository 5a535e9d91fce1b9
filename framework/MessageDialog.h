#pragma once

#include "framework/DialogIcon.h"
#include "framework/MessageDialogButton.h"

#include <string>

namespace framework {

// A modal message dialog with up to three captioned buttons. Set the members,
// then ShowModal, which returns the button that was pressed:
//     if (dialog.ShowModal() == &dialog.ActionButton) ...
// Texts are shown as plain text.
class MessageDialog final {
public:
    MessageDialog() = default;
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    std::string Title;
    std::string Message;
    std::string Explanation;
    DialogIcon Icon = DialogIcon::Note;
    MessageDialogButton ActionButton{"OK", true, true, false};
    MessageDialogButton CancelButton{"Cancel", false, false, true};
    MessageDialogButton AlternateActionButton{"", false, false, false};

    // Never null: one of the three button members. Closing the dialog without
    // a button (Escape, the close box) counts as pressing escapeButton().
    const MessageDialogButton* ShowModal();

    // The visible button marked Cancel; else the visible cancel button, else
    // the visible alternate button, else the action button.
    const MessageDialogButton& escapeButton() const;
    // The visible button marked Default, if any (nullptr otherwise).
    const MessageDialogButton* defaultButton() const;

    const MessageDialogButton& button(MessageDialogButtonRole role) const;
};

} // namespace framework
