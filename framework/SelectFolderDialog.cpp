/*
 * Asks the user for one folder and gives back its path. While the dialog responder is active,
 * ShowModal passes it a record of the request and takes its answer instead of opening a chooser;
 * otherwise DialogFileChooser runs in folder mode with the same title, prompt and starting folder.
 */
#include "framework/SelectFolderDialog.h"

#include "framework/DialogResponder.h"
#include "framework/private/DialogFileChooser.h"

namespace framework {

std::optional<std::string> SelectFolderDialog::ShowModal()
{
    DialogResponder& responder = DialogResponder::instance();
    if (responder.isActive()) {
        DialogRecord record;
        record.kind = DialogKind::SelectFolder;
        record.title = Title;
        record.message = PromptText;
        record.initialDirectory = InitialDirectory;
        const DialogAnswer answer = responder.respond(record);
        // An answer without paths counts as cancelled, which also keeps front() off an empty list.
        if (answer.cancelled || answer.paths.empty())
            return std::nullopt;
        return answer.paths.front();
    }

    DialogFileChooser::Options options;
    options.mode = DialogFileChooser::Mode::Folder;
    options.title = Title;
    options.prompt = PromptText;
    options.initialDirectory = InitialDirectory;
    const std::vector<std::string> chosen = DialogFileChooser::choose(options);
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

} // namespace framework
