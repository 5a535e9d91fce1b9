/*
 * Checks the forgotten-password dialog: which addresses it refuses itself, what it sends, and how
 * each kind of reply decides between a message, closing and staying open. Each test creates the
 * dialog directly, without a main window, types an address and pushes Get Details. Refusals appear
 * during the push, while replies arrive only as the event loop is pumped, so getDetails() waits
 * for the socket to go idle. A message box takes its answer from a queue that is filled before the
 * push.
 */
#include "dialogs/WindowForgot.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/TextField.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/DialogsFixture.h"
#include "support/Pump.h"

#include <string>
#include <vector>

using framework::DialogAnswer;
using testsupport::DialogExpectations;

namespace {

constexpr auto kPath = standin::paths::kForgotPassword;
// Expected both for an address the service does not know and for a reply that carries an error
// word instead of a number.
constexpr const char* kNotRegistered = "The email address is invalid or you may have registered with Venmarch with a "
                                       "different Email address. Please try again.";

class DialogsForgot : public testsupport::DialogsFixture {
protected:
    // The returned pointer keeps the dialog object alive after it closes, so isOpen() can still be
    // asked.
    std::shared_ptr<WindowForgot> open() { return framework::Window::create<WindowForgot>(); }

    // Presses Get Details and waits for the reply to be handled.
    void getDetails(WindowForgot& dialog)
    {
        dialog.BevelButtonGetDetails->Push();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog.HTTPSocketEmail->isBusy(); }));
    }
};

TEST_F(DialogsForgot, AnAddressWithoutAnAtSignOrADotIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        std::string email;
        std::string message;
    };
    // Three blanks get the second message and not the first, so the field is not trimmed before
    // the test for empty. The last two each lack one of the required characters: "someone@example"
    // has no dot and "someone.example.org" no at sign.
    const std::vector<Case> cases{
        {"", "Please enter your Venmarch registered email address."},
        {"   ", "Invalid Email address."},
        {"someone@example", "Invalid Email address."},
        {"someone.example.org", "Invalid Email address."},
    };
    auto dialog = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        DialogExpectations::clearShown();
        DialogExpectations::answer(DialogAnswer::ok());
        dialog->TextFieldEmail->setText(c.email);
        dialog->BevelButtonGetDetails->Push();
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(dialog->isOpen());
        // A refusal leaves the text alone, so the user can correct it.
        EXPECT_EQ(dialog->TextFieldEmail->Text(), c.email);
    }
    EXPECT_TRUE(requestsFor(kPath).empty());
}

TEST_F(DialogsForgot, ARegisteredAddressIsMailedTheDetailsAndTheDialogClosesAfterTheMessage)
{
    auto dialog = open();
    // Blanks on both sides show where trimming happens: the request and the message keep them,
    // while the service's record of the reminder has the plain address.
    const std::string typed = std::string(" ") + kEmail + " ";
    dialog->TextFieldEmail->setText(typed);
    DialogExpectations::answer(DialogAnswer::ok());
    getDetails(*dialog);

    EXPECT_EQ(DialogExpectations::shownMessages(),
              std::vector<std::string>{"We have sent your login details via email to\n\n" + typed});
    EXPECT_FALSE(dialog->isOpen());
    const auto requests = requestsFor(kPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(queryValue(requests[0], "forgotEmail"), typed) << "sent as typed, blanks included";
    EXPECT_EQ(service().model().remindersSent(), std::vector<std::string>{kEmail});
}

TEST_F(DialogsForgot, AnAddressTheServiceDoesNotKnowIsToldAndTheDialogStaysOpen)
{
    auto dialog = open();
    // Where the dot stands is not the dialog's business.
    dialog->TextFieldEmail->setText("first.last@nowhere");
    DialogExpectations::answer(DialogAnswer::ok());
    getDetails(*dialog);
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{kNotRegistered});
    EXPECT_TRUE(dialog->isOpen());
    // The dot before the at sign satisfied the dialog, so the address went out and the refusal is
    // the service's.
    EXPECT_EQ(requestsFor(kPath).size(), 1u);
}

TEST_F(DialogsForgot, RepliesAreJudgedByTheirLeadingNumberFirst)
{
    struct Case {
        std::string body;
        std::vector<std::string> messages;  // besides: the dialog closes exactly after the success message
    };
    const std::string sent = std::string("We have sent your login details via email to\n\n") + kEmail;
    // A leading 1 wins even when an error word follows, as in "1 Error". Without a number, "error"
    // in lower case still brings the refusal, while blank bodies, "0" and "maybe" pass in silence.
    const std::vector<Case> cases{
        {"", {}},
        {" \r\n", {}},
        {"0", {}},
        {"maybe", {}},
        {"error: try later", {kNotRegistered}},
        {" 1 \r\n", {sent}},
        {"1 Error", {sent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        DialogExpectations::clearShown();
        // A new dialog for each case, because a success closes the one it came to.
        auto dialog = open();
        dialog->TextFieldEmail->setText(kEmail);
        answerNext(kPath, c.body);
        // One answer for each message expected, so none is queued for the silent replies.
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            DialogExpectations::answer(DialogAnswer::ok());
        getDetails(*dialog);
        EXPECT_EQ(DialogExpectations::shownMessages(), c.messages);
        // Open is expected when nothing was shown or when the message was not the success one;
        // only the two bodies starting with 1 close it.
        EXPECT_EQ(dialog->isOpen(), c.messages.empty() || c.messages.front() != sent);
        dialog->Close();
    }
}

TEST_F(DialogsForgot, NoConnectionSaysErrorAndTheUserMayTryAgain)
{
    auto dialog = open();
    dialog->TextFieldEmail->setText(kEmail);
    // Stopped before the press, so the post fails in transport and there is no reply body to
    // judge.
    service().stop();
    DialogExpectations::answer(DialogAnswer::ok());
    getDetails(*dialog);
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{"Error"});
    ASSERT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->TextFieldEmail->Text(), kEmail);

    // The same dialog is used again after the restart, with the address it kept.
    ASSERT_TRUE(service().start().ok);
    DialogExpectations::answer(DialogAnswer::ok());
    getDetails(*dialog);
    EXPECT_FALSE(dialog->isOpen());
    // The failed try never reached the service, so only the second one left a reminder.
    EXPECT_EQ(service().model().remindersSent().size(), 1u);
}

TEST_F(DialogsForgot, CancelOnlyClosesAndAReplyStillOutIsDropped)
{
    auto dialog = open();
    dialog->BevelButtonCancel->Push();
    EXPECT_FALSE(dialog->isOpen());

    auto second = open();
    EXPECT_TRUE(second->TextFieldEmail->Text().empty()) << "each opening starts empty";
    second->TextFieldEmail->setText(kEmail);
    service().injectFault(std::string(kPath), standin::Fault::delayed(std::chrono::milliseconds(200)));
    second->BevelButtonGetDetails->Push();
    // Waits for the request to arrive, so that Cancel meets a post that is really out and not one
    // still to be sent.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requestsFor(kPath).size() == 1; }));
    second->BevelButtonCancel->Push();
    EXPECT_FALSE(second->isOpen());
    testsupport::pumpUntil([&] { return requestsFor(kPath).front().status != 0; });
    // Time for a late reply to show its message, if the closed dialog still listened for one.
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(DialogExpectations::shownMessages().empty());
}

// The message names the address as the field holds it when the reply comes.
TEST_F(DialogsForgot, TheMessageNamesTheAddressAsItIsWhenTheReplyComes)
{
    auto dialog = open();
    service().injectFault(std::string(kPath), standin::Fault::delayed(std::chrono::milliseconds(300)));
    dialog->TextFieldEmail->setText(kEmail);
    DialogExpectations::answer(DialogAnswer::ok());
    dialog->BevelButtonGetDetails->Push();
    // The service has the original address by now, so the edit below can reach only the message.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requestsFor(kPath).size() == 1; }));
    dialog->TextFieldEmail->setText("changed@example.org");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->isOpen(); }));
    EXPECT_EQ(DialogExpectations::shownMessages(),
              std::vector<std::string>{"We have sent your login details via email to\n\nchanged@example.org"});
}

} // namespace
