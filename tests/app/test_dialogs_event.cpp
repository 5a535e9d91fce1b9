#include "dialogs/WindowAddEvent.h"
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/HTTPSocket.h"
#include "framework/Launcher.h"
#include "framework/PopupMenu.h"
#include "framework/Settings.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "common/StaticTextLink.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/DialogsFixture.h"
#include "support/Pump.h"

#include <string>
#include <vector>

using framework::DialogAnswer;
using testsupport::DialogExpectations;
using testsupport::rowTexts;

namespace {

constexpr auto kPath = standin::paths::kCreateNewEventDashboard;
// Compared as a whole string, so a change of wording in the dialog has to be repeated here.
constexpr const char* kForbidden =
    "You cannot have the characters * : \\ / ? \" | < > ^ in the Event Name. Please correct this and try again.";

class DialogsEvent : public testsupport::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        main = openMainWindow();
    }

    // Opens the dialog as the main window's "New" button does.
    std::shared_ptr<WindowAddEvent> open()
    {
        main->BevelButtonAddNewEvent->Push();
        return theOpen<WindowAddEvent>();
    }

    // A fatal assertion in a helper leaves only the helper: if the wait times out, the test is
    // marked failed but the caller's next lines still run.
    void add(WindowAddEvent& dialog, const std::string& name)
    {
        dialog.TextFieldEventName->setText(name);
        dialog.BevelButtonAddEvent->Push();
        // Waits for the socket and not for the dialog to close, because a blank or failing reply
        // leaves the dialog open.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog.HTTPSocketAddEvent->isBusy(); }));
    }

    // Held by the fixture, so a test can still read the menus after it has closed the window.
    std::shared_ptr<WindowUpload> main;
};

TEST_F(DialogsEvent, TheNewEventIsAddedChosenAndItsListsFetched)
{
    // Row 0 is the prompt and the two events take rows 1 and 2, so the new event is expected at
    // row 3.
    ASSERT_EQ(rowTexts(*main->PopupMenuEvents), (std::vector<std::string>{"Select an Event", "A && B", "C"}));
    auto dialog = open();
    dialog->CheckBoxTempEvent->setValue(true);
    // Holds characters with a meaning in a query string: a bare & would end the value, # would
    // start a fragment, + would be read as a blank and % would begin an escape. The trailing blank
    // shows that the name is not trimmed.
    const std::string name = "Smith & Jones #1 + 50% ";
    add(*dialog, name);

    const auto requests = requestsFor(kPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(queryValue(requests[0], "account"), kAccount);
    EXPECT_EQ(queryValue(requests[0], "event_name"), name) << "the name reaches the service intact";
    EXPECT_EQ(queryValue(requests[0], "tempCol"), "1");
    const auto created = service().model().eventsOf(kAccount).back();
    EXPECT_EQ(created.name, name);
    EXPECT_TRUE(created.temporary);

    auto& events = *main->PopupMenuEvents;
    EXPECT_EQ(events.ListCount(), 4);
    // The row doubles the ampersand, as menu text needs to show one, while the service's copy
    // above keeps it single.
    EXPECT_EQ(events.List(3), "Smith && Jones #1 + 50% ");
    EXPECT_EQ(events.RowTag(3).toInt(), created.id);
    EXPECT_EQ(events.ListIndex(), 3);
    EXPECT_TRUE(events.Enabled());
    EXPECT_FALSE(dialog->isOpen());

    // Choosing the row asked for the new event's collections and categories.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        // Both halves are needed. An idle socket may simply not have started yet, and a request
        // that has arrived may still have its reply on the way, with the menu not yet filled.
        return !requestsFor(standin::paths::kGetColGroups).empty() && !requestsFor(standin::paths::kGetCatGroups).empty()
               && !main->HTTPSocketGetCols->isBusy() && !main->HTTPSocketGetCats->isBusy();
    }));
    EXPECT_EQ(queryValue(requestsFor(standin::paths::kGetColGroups).back(), "event_id"), std::to_string(created.id));
    EXPECT_EQ(queryValue(requestsFor(standin::paths::kGetCatGroups).back(), "event_id"), std::to_string(created.id));
    EXPECT_EQ(rowTexts(*main->PopupMenuCollection), (std::vector<std::string>{"All Images", "Favourites"}));
}

TEST_F(DialogsEvent, AnUntickedBoxAsksForAPermanentEvent)
{
    auto dialog = open();
    add(*dialog, "Wedding");
    ASSERT_EQ(requestsFor(kPath).size(), 1u);
    // The flag is sent as an explicit 0 and not left out.
    EXPECT_EQ(queryValue(requestsFor(kPath)[0], "tempCol"), "0");
    EXPECT_FALSE(service().model().eventsOf(kAccount).back().temporary);
}

TEST_F(DialogsEvent, BadNamesAreRefusedAndNothingIsSent)
{
    std::vector<std::pair<std::string, std::string>> cases{{"", "Please enter the Name of the Event."}};
    // One name for each character, such as "Summer : 2024", so a character the dialog lets through
    // is reported by itself.
    for (const char c : std::string(":\\/*?<>\"|^"))
        cases.push_back({std::string("Summer ") + c + " 2024", kForbidden});
    // Two forbidden characters in one name still give a single message.
    cases.push_back({"a*b:c", kForbidden});

    auto dialog = open();
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        DialogExpectations::clearShown();
        // Queued before the push because the refusal is shown during it: the checks below follow
        // without pumping the event loop.
        DialogExpectations::answer(DialogAnswer::ok());
        dialog->TextFieldEventName->setText(name);
        dialog->BevelButtonAddEvent->Push();
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{message});
        EXPECT_TRUE(dialog->isOpen());
    }
    // Covers all twelve presses: the empty name, ten single characters and the name with two.
    EXPECT_TRUE(requestsFor(kPath).empty());
}

TEST_F(DialogsEvent, WithoutAnAccountNumberAddDoesNothing)
{
    // Cleared before the dialog opens, so the test holds whether the dialog reads the number on
    // opening or on the press.
    main->accountNo.clear();
    auto dialog = open();
    dialog->TextFieldEventName->setText("Wedding");
    dialog->BevelButtonAddEvent->Push();
    // Read straight after the push; a post would have made the socket busy by now, which is also
    // what the wait in add() relies on.
    EXPECT_FALSE(dialog->HTTPSocketAddEvent->isBusy()) << "nothing was posted";
    EXPECT_TRUE(dialog->isOpen());
}

TEST_F(DialogsEvent, OnlyAPositiveIdCreatesAnything)
{
    // Blank replies are no answer; everything else that is not a whole
    // positive id is the service failing.
    struct Case {
        std::string body;
        bool failure;
    };
    // The bodies probe the edges of the number check: "12abc" and "1.5" only begin with a whole
    // number, "+9" has a sign, and 2147483648 is one more than a signed 32-bit integer holds. "
    // \r\n" counts as blank, like the empty body.
    const std::vector<Case> cases{
        {"", false},       {" \r\n", false},     {"Error", true},          {"Error: name taken", true},
        {"an error", true}, {"abc", true},       {"0", true},              {"-7", true},
        {"12abc", true},   {"1.5", true},        {"2147483648", true},     {"+9", true},
    };
    // One dialog serves every case, since each of these replies has to leave it open with its name
    // kept.
    auto dialog = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        DialogExpectations::clearShown();
        if (c.failure)
            DialogExpectations::answer(DialogAnswer::ok());
        answerNext(kPath, c.body);
        add(*dialog, "Wedding");
        EXPECT_EQ(DialogExpectations::shownMessages(),
                  c.failure ? std::vector<std::string>{"Error creating New Event."} : std::vector<std::string>{});
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_EQ(dialog->TextFieldEventName->Text(), "Wedding");
        // Still the prompt and the two original events.
        EXPECT_EQ(main->PopupMenuEvents->ListCount(), 3);
    }

    // Blanks around the number are ignored: " 1234\r\n" gives the id 1234, and the same dialog
    // that saw the failures now adds row 3 and closes.
    answerNext(kPath, " 1234\r\n");
    add(*dialog, "Wedding");
    EXPECT_EQ(main->PopupMenuEvents->RowTag(3).toInt(), 1234);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(DialogsEvent, TheHelpLinkOpensThePageOnTemporaryEvents)
{
    auto dialog = open();
    const std::string page = framework::Settings::current().webUrl + "/knowledgebase/261";
    EXPECT_EQ(dialog->StaticTextLinkLeanMoreTempEvents->url, page);
    testsupport::click(*dialog->StaticTextLinkLeanMoreTempEvents);
    EXPECT_EQ(framework::Launcher::shownURLs(), std::vector<std::string>{page});
    EXPECT_TRUE(dialog->isOpen());
}

TEST_F(DialogsEvent, AReplyForAClosedMainWindowChangesNothing)
{
    auto dialog = open();
    // The delay keeps the reply out until the main window has closed; without it the reply could
    // be handled while the window still takes new rows.
    service().injectFault(std::string(kPath), standin::Fault::delayed(std::chrono::milliseconds(150)));
    dialog->TextFieldEventName->setText("Wedding");
    dialog->BevelButtonAddEvent->Push();
    main->Close();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->HTTPSocketAddEvent->isBusy(); }));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(main->PopupMenuEvents->ListCount(), 3);
}

// The new row shows the name as the field holds it when the reply comes; a
// second press before the reply abandons the first request.
TEST_F(DialogsEvent, TheRowTakesTheNameAtReplyTimeAndOnlyTheLastPressIsAnswered)
{
    // The expected list, extended beside the real one after each successful press.
    auto rows = rowTexts(*main->PopupMenuEvents);
    auto dialog = open();
    // One delay for each of the three posts below: one from the first dialog and two from the
    // second.
    for (int i = 0; i < 3; ++i)
        service().injectFault(std::string(kPath), standin::Fault::delayed(std::chrono::milliseconds(300)));
    dialog->TextFieldEventName->setText("Typed First");
    dialog->BevelButtonAddEvent->Push();
    // Once the request has arrived its name is fixed, so the edit that follows can only affect the
    // row.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requestsFor(kPath).size() == 1; }));
    dialog->TextFieldEventName->setText("Edited & Then");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->isOpen(); }));
    rows.push_back("Edited && Then");
    EXPECT_EQ(rowTexts(*main->PopupMenuEvents), rows);

    dialog = open();
    dialog->TextFieldEventName->setText("One");
    dialog->BevelButtonAddEvent->Push();
    // Two in total: the first dialog's request and the press for "One".
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requestsFor(kPath).size() == 2; }));
    dialog->TextFieldEventName->setText("Two");
    dialog->BevelButtonAddEvent->Push();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->isOpen(); }));
    // Index 1 is the abandoned request for "One". Waiting until it has a status, and then a little
    // longer, gives its reply time to add a wrong row before the lists are compared.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requestsFor(kPath).size() == 3 && requestsFor(kPath)[1].status != 0; }));
    testsupport::pumpFor(std::chrono::milliseconds(100));
    rows.push_back("Two");
    EXPECT_EQ(rowTexts(*main->PopupMenuEvents), rows) << "one new row, for the last press";
    // The abandoned press still reaches the service; which of the two it
    // stores last depends on the server's threads, so look "Two" up by name.
    int two = 0;
    for (const auto& event : service().model().eventsOf(DialogsFixture::kAccount))
        if (event.name == "Two")
            two = event.id;
    ASSERT_GT(two, 0);
    // The prompt, two original events, "Edited && Then" and "Two" make five rows, so this is 4.
    const int last = main->PopupMenuEvents->ListCount() - 1;
    EXPECT_EQ(main->PopupMenuEvents->RowTag(last).toInt(), two) << "the id of \"Two\"";
    EXPECT_TRUE(DialogExpectations::shownMessages().empty());
}

} // namespace
