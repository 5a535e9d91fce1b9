#pragma once

#include "framework/DialogAnswer.h"
#include "framework/DialogRecord.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace framework {

// Stands in for the user at every modal dialog of this layer while it is
// active (tests only; production never activates it). Each dialog is
// recorded and takes the next queued answer, which must be of the dialog's
// kind. A dialog without a fitting answer is unexpected: the unexpected
// handler hears of it and the dialog is answered as if cancelled, so that
// nothing blocks. User-interface thread only.
class DialogResponder final {
public:
    using UnexpectedHandler = std::function<void(const DialogRecord& dialog, const std::string& reason)>;
    using AnswerObserver = std::function<void(const DialogRecord& dialog, const DialogAnswer& answer)>;

    DialogResponder(const DialogResponder&) = delete;
    DialogResponder& operator=(const DialogResponder&) = delete;

    static DialogResponder& instance();

    void activate() { active_ = true; }
    void deactivate() { active_ = false; }
    bool isActive() const { return active_; }

    // Without a handler, an unexpected dialog only writes a warning.
    void setUnexpectedHandler(UnexpectedHandler handler) { unexpected_ = std::move(handler); }
    const UnexpectedHandler& unexpectedHandler() const { return unexpected_; }

    // Hears of every queued answer as it is given, the moment a user would
    // have pressed its button.
    void setAnswerObserver(AnswerObserver observer) { observer_ = std::move(observer); }

    void queue(const DialogAnswer& answer) { answers_.push_back(answer); }
    std::size_t queuedAnswers() const { return answers_.size(); }
    void clearAnswers() { answers_.clear(); }

    // Every dialog met while active, expected or not, oldest first.
    const std::vector<DialogRecord>& shown() const { return shown_; }
    void clearShown() { shown_.clear(); }
    // Forgets the shown dialogs and the queued answers.
    void clear();

    // For the dialogs of this layer: records the dialog and gives its answer.
    // An answer of another kind stays queued.
    DialogAnswer respond(const DialogRecord& dialog);
    // For the dialogs of this layer: an answer that does not fit the dialog
    // it was given to (a hidden button pressed, say).
    void reportUnexpected(const DialogRecord& dialog, const std::string& reason) const;

private:
    DialogResponder() = default;

    bool active_ = false;
    UnexpectedHandler unexpected_;
    AnswerObserver observer_;
    std::deque<DialogAnswer> answers_;
    std::vector<DialogRecord> shown_;
};

} // namespace framework
