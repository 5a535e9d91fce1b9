#pragma once

#include "framework/DialogIcon.h"
#include "framework/OpenDialogFileTypePack.h"

#include <string>
#include <vector>

namespace framework {

enum class DialogKind {
    Message,        // MessageBox::Show: OK only
    Question,       // MessageBox::Ask: Yes/No
    MessageDialog,  // MessageDialog::ShowModal
    SelectFolder,   // SelectFolderDialog::ShowModal
    OpenFiles,      // OpenDialogPack::ShowDialog
};

const char* dialogKindName(DialogKind kind);

// What a dialog showed, or would have shown, texts exactly as given.
struct DialogRecord final {
    DialogKind kind = DialogKind::Message;
    std::string title;
    std::string message;      // the message, or a chooser's prompt
    std::string explanation;
    DialogIcon icon = DialogIcon::None;
    // Captions of the visible buttons: action, alternate, cancel; a chooser's action and cancel labels.
    std::vector<std::string> buttons;
    std::string defaultButton;  // caption of the button Return presses; empty for none
    std::string initialDirectory;
    std::vector<OpenDialogFileTypePack> fileTypes;
    bool multipleSelection = false;
    bool allowFolderSelection = false;
    bool showHiddenFiles = false;

    // One line for failure messages: kind, title, message and buttons.
    std::string description() const;
};

} // namespace framework
