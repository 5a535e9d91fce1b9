#pragma once

#include "framework/DialogIcon.h"

#include <string>

namespace framework {

// The plain modal message box. It blocks the calling handler until it is
// answered; other events go on meanwhile. Texts are shown as plain text.
class MessageBox final {
public:
    enum class Answer {
        Yes,
        No,
    };

    MessageBox() = delete;

    // The message with one OK button.
    static void Show(const std::string& message);
    // A question with the buttons Yes (the default) and No. Closing the box in
    // any other way answers No.
    static Answer Ask(const std::string& message, DialogIcon icon = DialogIcon::Question,
                      const std::string& title = {});
};

} // namespace framework
