/*
 * Passes the dialog's settings to an active DialogResponder as a DialogRecord, or else to
 * DialogFileChooser as its options, and keeps the chosen paths in files_. A setting added to one
 * branch needs its counterpart in the other. The file types stay after a call and are offered
 * again by the next one.
 */
#include "framework/OpenDialogPack.h"

#include "framework/DialogResponder.h"
#include "framework/private/DialogFileChooser.h"

namespace framework {

std::string OpenDialogPack::Files(int index) const
{
    // Checked while still signed: a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= FileCount())
        return {};
    return files_[static_cast<std::size_t>(index)];
}

void OpenDialogPack::ShowDialog()
{
    // Cleared first, so that a cancelled answer, which assigns nothing, leaves no earlier choice
    // behind.
    files_.clear();
    DialogResponder& responder = DialogResponder::instance();
    if (responder.isActive()) {
        DialogRecord record;
        record.kind = DialogKind::OpenFiles;
        record.title = WindowTitle;
        record.message = PromptText;
        record.buttons = {ActionButtonLabel, CancelButtonLabel};
        record.defaultButton = ActionButtonLabel;
        record.fileTypes = types_;
        record.multipleSelection = MultipleSelection;
        record.allowFolderSelection = AllowFolderSelection;
        record.showHiddenFiles = ShowHiddenFiles;
        const DialogAnswer answer = responder.respond(record);
        if (!answer.cancelled)
            files_ = answer.paths;
        return;
    }

    DialogFileChooser::Options options;
    options.mode = MultipleSelection ? DialogFileChooser::Mode::Files : DialogFileChooser::Mode::File;
    options.allowFolders = AllowFolderSelection;
    options.showHidden = ShowHiddenFiles;
    options.title = WindowTitle;
    options.prompt = PromptText;
    options.acceptLabel = ActionButtonLabel;
    options.cancelLabel = CancelButtonLabel;
    options.types = types_;
    files_ = DialogFileChooser::choose(options);
}

} // namespace framework
