#pragma once

#include "framework/DialogIcon.h"

#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

namespace framework {

// What the message box, the question and the message dialog put on screen,
// in one form, so that all three build their Qt box the same way.
struct DialogMessageBox final {
    struct Button final {
        std::string caption;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        bool isDefault = false;
    };

    std::string title;
    std::string message;
    std::string explanation;
    DialogIcon icon = DialogIcon::None;
    std::vector<Button> buttons;
    // Index into buttons of the one that Escape and the close box press.
    std::size_t escapeButton = 0;

    // The configured box, not yet shown. Every text is plain text.
    std::unique_ptr<QMessageBox> makeWidget() const;
    // Shows the box modally; returns the index of the pressed button.
    std::size_t run() const;
};

} // namespace framework
