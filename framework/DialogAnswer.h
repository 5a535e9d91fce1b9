#pragma once

#include "framework/DialogRecord.h"
#include "framework/MessageDialogButton.h"

#include <string>
#include <vector>

namespace framework {

// An answer that a test queues for the next dialog; its kind must be the
// kind of that dialog.
struct DialogAnswer final {
    DialogKind kind = DialogKind::Message;
    // Closed without a choice (Escape, the close box): a question answers No,
    // a message dialog its escape button, a chooser nothing.
    bool cancelled = false;
    bool isYes = false;                                            // Question
    MessageDialogButtonRole button = MessageDialogButtonRole::Action;  // MessageDialog
    std::vector<std::string> paths;                                // SelectFolder (one), OpenFiles

    static DialogAnswer ok();
    static DialogAnswer yes();
    static DialogAnswer no();
    static DialogAnswer press(MessageDialogButtonRole role);
    static DialogAnswer folder(const std::string& path);
    static DialogAnswer files(const std::vector<std::string>& paths);
    static DialogAnswer cancel(DialogKind kind);
};

} // namespace framework
