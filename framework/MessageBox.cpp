/*
 * Builds a notice or a Yes/No question as a DialogMessageBox. An active DialogResponder gets the
 * box as a DialogRecord and supplies the answer; otherwise box.run() does. Both ways read the same
 * box, so the captions and the default button cannot differ between them.
 */
#include "framework/MessageBox.h"

#include "framework/DialogResponder.h"
#include "framework/private/DialogMessageBox.h"

namespace framework {

namespace {

DialogRecord recordOf(DialogKind kind, const DialogMessageBox& box)
{
    DialogRecord record;
    record.kind = kind;
    record.title = box.title;
    record.message = box.message;
    record.icon = box.icon;
    for (const DialogMessageBox::Button& button : box.buttons) {
        record.buttons.push_back(button.caption);
        if (button.isDefault)
            record.defaultButton = button.caption;
    }
    return record;
}

} // namespace

void MessageBox::Show(const std::string& message)
{
    DialogMessageBox box;
    box.message = message;
    box.buttons = {{"OK", QMessageBox::AcceptRole, true}};

    DialogResponder& responder = DialogResponder::instance();
    if (responder.isActive()) {
        responder.respond(recordOf(DialogKind::Message, box));
        return;
    }
    box.run();
}

MessageBox::Answer MessageBox::Ask(const std::string& message, DialogIcon icon, const std::string& title)
{
    DialogMessageBox box;
    box.title = title;
    box.message = message;
    box.icon = icon;
    box.buttons = {{"Yes", QMessageBox::YesRole, true}, {"No", QMessageBox::NoRole, false}};
    // A position in the list above (0 is Yes, 1 is No), so it has to follow any change in the
    // order of the buttons.
    box.escapeButton = 1;

    DialogResponder& responder = DialogResponder::instance();
    if (responder.isActive()) {
        const DialogAnswer answer = responder.respond(recordOf(DialogKind::Question, box));
        // A cancelled answer counts as No even when isYes is set.
        return answer.isYes && !answer.cancelled ? Answer::Yes : Answer::No;
    }
    return box.run() == 0 ? Answer::Yes : Answer::No;
}

} // namespace framework
