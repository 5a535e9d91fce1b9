/*
 * Connects the dialog responder to googletest, so that tests can queue answers for the dialogs the
 * code under test will open and look at those it showed. A listener clears and activates the one
 * shared responder as each test starts, and as it ends reports answers nobody asked for and clears
 * it again. Tests therefore queue their answers before they trigger a dialog.
 */
#include "DialogExpectations.h"

#include "framework/DialogResponder.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

using framework::DialogResponder;

class DialogResponderListener final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        DialogResponder& responder = DialogResponder::instance();
        responder.clear();
        // ADD_FAILURE marks the test as failed without leaving the function, so the code that
        // opened the dialog carries on.
        responder.setUnexpectedHandler([](const framework::DialogRecord& dialog, const std::string& reason) {
            ADD_FAILURE() << "Unexpected " << dialog.description() << " (" << reason << ")";
        });
        responder.activate();
    }

    // Runs before the result is printed: end events reach the listeners in reverse order.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        DialogExpectations::expectAllAnswersUsed();
        DialogResponder::instance().clear();
    }
};

} // namespace

// googletest owns the listener once it is appended and deletes it itself. Call this once, before
// the tests run.
void DialogExpectations::install()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogResponderListener);
}

void DialogExpectations::answer(const framework::DialogAnswer& answer)
{
    DialogResponder::instance().queue(answer);
}

void DialogExpectations::answer(std::initializer_list<framework::DialogAnswer> answers)
{
    for (const framework::DialogAnswer& each : answers)
        DialogResponder::instance().queue(each);
}

const std::vector<framework::DialogRecord>& DialogExpectations::shown()
{
    return DialogResponder::instance().shown();
}

std::vector<std::string> DialogExpectations::shownMessages()
{
    std::vector<std::string> messages;
    for (const framework::DialogRecord& dialog : shown())
        messages.push_back(dialog.message);
    return messages;
}

void DialogExpectations::clearShown()
{
    DialogResponder::instance().clearShown();
}

void DialogExpectations::expectAllAnswersUsed()
{
    DialogResponder& responder = DialogResponder::instance();
    if (responder.queuedAnswers() > 0)
        ADD_FAILURE() << responder.queuedAnswers() << " queued dialog answer(s) were never asked for";
    // Drops what is left after reporting it, so a second call does not report the same answers
    // again.
    responder.clearAnswers();
}

} // namespace testsupport
