/*
 * Builds answers for queued dialogs, each factory starting from the defaults and setting the kind
 * and whatever else has to differ.
 */
#include "framework/DialogAnswer.h"

namespace framework {

DialogAnswer DialogAnswer::ok()
{
    // The defaults already describe a message box that was not cancelled.
    return DialogAnswer{};
}

DialogAnswer DialogAnswer::yes()
{
    DialogAnswer answer;
    answer.kind = DialogKind::Question;
    answer.isYes = true;
    return answer;
}

DialogAnswer DialogAnswer::no()
{
    DialogAnswer answer;
    answer.kind = DialogKind::Question;
    // isYes keeps its default of false, which makes this a No.
    return answer;
}

DialogAnswer DialogAnswer::press(MessageDialogButtonRole role)
{
    DialogAnswer answer;
    answer.kind = DialogKind::MessageDialog;
    answer.button = role;
    return answer;
}

DialogAnswer DialogAnswer::folder(const std::string& path)
{
    DialogAnswer answer;
    answer.kind = DialogKind::SelectFolder;
    answer.paths = {path};
    return answer;
}

DialogAnswer DialogAnswer::files(const std::vector<std::string>& paths)
{
    DialogAnswer answer;
    answer.kind = DialogKind::OpenFiles;
    answer.paths = paths;
    return answer;
}

// The caller names the kind because respond compares it with the dialog's before using an answer.
DialogAnswer DialogAnswer::cancel(DialogKind kind)
{
    DialogAnswer answer;
    answer.kind = kind;
    answer.cancelled = true;
    return answer;
}

} // namespace framework
