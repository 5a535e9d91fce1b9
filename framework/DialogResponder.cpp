/*
 * Matches each dialog with the front of the answer queue and falls back to a cancelled answer when
 * that does not fit.
 */
#include "framework/DialogResponder.h"

#include <QtGlobal>

namespace framework {

DialogResponder& DialogResponder::instance()
{
    static DialogResponder responder;
    return responder;
}

// The active flag, handler and observer stay as they are.
void DialogResponder::clear()
{
    answers_.clear();
    shown_.clear();
}

DialogAnswer DialogResponder::respond(const DialogRecord& dialog)
{
    shown_.push_back(dialog);
    std::string reason;
    if (answers_.empty()) {
        reason = "no answer queued";
    } else if (answers_.front().kind != dialog.kind) {
        // The misfit remains in front, so it blocks the answers behind it until a dialog of its
        // kind comes.
        reason = std::string("the next queued answer is for a ") + dialogKindName(answers_.front().kind);
    } else {
        DialogAnswer answer = answers_.front();
        // Removed before the observer runs, so the observer can queue or clear answers.
        answers_.pop_front();
        if (const AnswerObserver observer = observer_)
            observer(dialog, answer);
        return answer;
    }
    reportUnexpected(dialog, reason);
    return DialogAnswer::cancel(dialog.kind);
}

void DialogResponder::reportUnexpected(const DialogRecord& dialog, const std::string& reason) const
{
    // Copy first: the handler may replace itself.
    if (const UnexpectedHandler handler = unexpected_)
        handler(dialog, reason);
    else
        qWarning("Unexpected %s (%s)", dialog.description().c_str(), reason.c_str());
}

} // namespace framework
