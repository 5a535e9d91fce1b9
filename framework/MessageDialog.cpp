/*
 * Turns the three button members into the button list of a message box and maps the outcome back
 * to a pointer to one of those members. The escape and default buttons are settled first, then the
 * buttons are listed in slot order; an active DialogResponder and the real box both work from that
 * list. The returned pointer points into the dialog object, so it must not outlive it.
 */
#include "framework/MessageDialog.h"

#include "framework/DialogResponder.h"
#include "framework/private/DialogMessageBox.h"

#include <array>

namespace framework {

namespace {

struct ButtonSlot final {
    MessageDialogButtonRole role;
    QMessageBox::ButtonRole qtRole;
};

// The order the buttons are listed in everywhere: action, alternate, cancel.
constexpr std::array<ButtonSlot, 3> buttonSlots{{
    {MessageDialogButtonRole::Action, QMessageBox::AcceptRole},
    {MessageDialogButtonRole::Alternate, QMessageBox::NoRole},
    {MessageDialogButtonRole::Cancel, QMessageBox::RejectRole},
}};

} // namespace

const MessageDialogButton& MessageDialog::button(MessageDialogButtonRole role) const
{
    switch (role) {
    case MessageDialogButtonRole::Action: return ActionButton;
    case MessageDialogButtonRole::Alternate: return AlternateActionButton;
    case MessageDialogButtonRole::Cancel: return CancelButton;
    }
    // Reached only with a value outside the enumeration.
    return ActionButton;
}

const MessageDialogButton& MessageDialog::escapeButton() const
{
    // Slot order settles a tie: if the action and the cancel button are both visible and marked
    // Cancel, the action button wins.
    for (const ButtonSlot& slot : buttonSlots) {
        const MessageDialogButton& candidate = button(slot.role);
        if (candidate.Visible && candidate.Cancel)
            return candidate;
    }
    if (CancelButton.Visible)
        return CancelButton;
    if (AlternateActionButton.Visible)
        return AlternateActionButton;
    // May be a hidden button, when no button is visible; ShowModal then lists it all the same.
    return ActionButton;
}

const MessageDialogButton* MessageDialog::defaultButton() const
{
    for (const ButtonSlot& slot : buttonSlots) {
        const MessageDialogButton& candidate = button(slot.role);
        if (candidate.Visible && candidate.Default)
            return &candidate;
    }
    return nullptr;
}

const MessageDialogButton* MessageDialog::ShowModal()
{
    DialogMessageBox box;
    box.title = Title;
    box.message = Message;
    box.explanation = Explanation;
    box.icon = Icon;
    // Compared by address below, which works because button() returns references to the members
    // and not copies.
    const MessageDialogButton* escape = &escapeButton();
    const MessageDialogButton* preferred = defaultButton();
    // A dialog whose every button was hidden still needs one to be closed with.
    std::vector<const MessageDialogButton*> shown;
    for (const ButtonSlot& slot : buttonSlots) {
        const MessageDialogButton& candidate = button(slot.role);
        if (!candidate.Visible && &candidate != escape)
            continue;
        // The size before the push is the index this button is about to get. With only action and
        // cancel visible, cancel gets 1, although it is the third slot.
        if (&candidate == escape)
            box.escapeButton = shown.size();
        box.buttons.push_back({candidate.Caption, slot.qtRole, &candidate == preferred});
        shown.push_back(&candidate);
    }

    DialogResponder& responder = DialogResponder::instance();
    if (responder.isActive()) {
        DialogRecord record;
        record.kind = DialogKind::MessageDialog;
        record.title = Title;
        record.message = Message;
        record.explanation = Explanation;
        record.icon = Icon;
        for (const MessageDialogButton* candidate : shown)
            record.buttons.push_back(candidate->Caption);
        if (preferred)
            record.defaultButton = preferred->Caption;
        const DialogAnswer answer = responder.respond(record);
        if (answer.cancelled)
            return escape;
        // The answer names a role and not a position in the list, so it can pick a button that was
        // not listed.
        if (!button(answer.button).Visible) {
            responder.reportUnexpected(record, "the queued answer presses a hidden button");
            return escape;
        }
        return &button(answer.button);
    }
    // shown and box.buttons are filled in step, so an index from the box means the same button in
    // both.
    return shown[box.run()];
}

} // namespace framework
