/*
 * Puts a dialog's kind and contents into words for warnings and mismatch reasons.
 */
#include "framework/DialogRecord.h"

namespace framework {

const char* dialogKindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message: return "message box";
    case DialogKind::Question: return "question";
    case DialogKind::MessageDialog: return "message dialog";
    case DialogKind::SelectFolder: return "folder chooser";
    case DialogKind::OpenFiles: return "open dialog";
    }
    // Reached only by a value outside the enumerators.
    return "dialog";
}

// A question might read: question titled "Save": "Keep it?" [Yes, No]. Without a title or buttons,
// those parts vanish with their punctuation.
std::string DialogRecord::description() const
{
    std::string text = dialogKindName(kind);
    if (!title.empty())
        text += " titled \"" + title + "\"";
    text += ": \"" + message + "\"";
    if (!buttons.empty()) {
        text += " [";
        for (std::size_t i = 0; i < buttons.size(); ++i)
            text += (i ? ", " : "") + buttons[i];
        text += "]";
    }
    return text;
}

} // namespace framework
