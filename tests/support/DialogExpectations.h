#pragma once

#include "framework/DialogAnswer.h"
#include "framework/DialogRecord.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// The tests' side of the dialog responder. Once installed, every test runs
// with the responder on: a dialog the test did not queue an answer for fails
// the test (and is answered as if cancelled), and so does an answer still
// queued when the test ends.
class DialogExpectations final {
public:
    DialogExpectations() = delete;

    // Called once by the test main, before the tests run.
    static void install();

    // Queues the answer for the next dialog, which must be of its kind.
    static void answer(const framework::DialogAnswer& answer);
    static void answer(std::initializer_list<framework::DialogAnswer> answers);

    // The dialogs shown so far in this test, oldest first.
    static const std::vector<framework::DialogRecord>& shown();
    // Their messages (a chooser's prompt), oldest first.
    static std::vector<std::string> shownMessages();
    static void clearShown();

    // Fails the running test when answers are still queued, and drops them.
    // Runs by itself at the end of every test.
    static void expectAllAnswersUsed();
};

} // namespace testsupport
