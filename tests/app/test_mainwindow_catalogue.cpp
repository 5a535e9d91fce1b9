// Steps 1 and 2: the event list after a login, the collection and image
// category lists of a chosen event, what each choice enables, and replies
// that fail.

#include "framework/BevelButton.h"
#include "framework/DialogAnswer.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Listbox.h"
#include "framework/MenuItem.h"
#include "framework/PopupMenu.h"
#include "framework/Variant.h"
#include "framework/Window.h"
#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "dialogs/WindowAddEvent.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/ServicePaths.h"
#include "app/WindowLogin.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/MainWindowFixture.h"
#include "support/Pump.h"

#include <string>
#include <vector>

using framework::DialogAnswer;
using testsupport::DialogExpectations;
using testsupport::MainWindowFixture;
using testsupport::rowsOf;
using Rows = std::vector<std::string>;

namespace {

// Drives the main window against the test service and checks how the event, collection and
// category menus fill, what each choice enables, and what replies that fail leave behind. Most
// tests log in, wait for the login's replies and then choose an event, since that choice sends the
// requests that fill the other two menus. A reply set through replyTo or injectFault has to be in
// place before the request that should meet it. The two small helpers read the enabled state of a
// whole step, so that one check covers several controls.
const Rows kBuiltInCollections = {"All Images", "Favourites"};
// These two rows come before the service's own categories, so the first category of an event lands
// at index 2. Row 1 switches to categories made from folder names.
const Rows kBuiltInCategories = {"Select an image category", "Build Image Categories from Folder Names"};

// Five separate flags instead of one verdict, because the tests need both extremes: joined with &&
// they prove everything is on, joined with || under EXPECT_FALSE they prove everything is off.
struct StepState {
    bool collection, newCollection, category, newCategory, step2;
};

StepState stepTwo(const WindowUpload& w)
{
    // The values fill StepState by position, so their order must follow the order of its fields;
    // swapped bools would still compile.
    return {w.PopupMenuCollection->Enabled(), w.BevelButtonAddNewCol->Enabled(), w.PopupMenuGroup->Enabled(),
            w.BevelButtonAddNewGroup->Enabled(), w.StaticTextStep2->Enabled()};
}

// True when all five controls are on. A false result therefore tells that at least one is off, not
// that every one is.
bool stepThreeEnabled(const WindowUpload& w)
{
    return w.ListBoxPath->Enabled() && w.StaticTextDrag->Enabled() && w.BevelButtonImportFiles->Enabled()
           && w.BevelButtonImportFolder->Enabled() && w.StaticTextStep3->Enabled();
}

} // namespace

class CatalogueTest : public MainWindowFixture {
protected:
    // Call this before the action that sends the request. The default status of 200 makes the body
    // count as a regular answer, so the test exercises the parsing and not the handling of HTTP
    // errors.
    void replyTo(std::string_view path, const std::string& body, int status = 200)
    {
        service().injectFault(std::string(path), standin::Fault::withStatus(status, body));
    }
};

TEST_F(CatalogueTest, TheEventListFillsStepOneTagsTheIdsAndClosesTheLoginWindow)
{
    auto login = framework::Window::create<WindowLogin>();
    // The window is registered before the login so that the main window can find it and close it.
    // The local pointer keeps the object at hand for the isOpen check at the end.
    activeLoginWindow = login;
    auto window = logIn();
    waitForLoginReplies(*window);

    const auto& events = *window->PopupMenuEvents;
    // The event is named "A & B", but the menu row holds "A && B", because a single ampersand has
    // a special meaning in menu text. shownText turns the pair back into one.
    EXPECT_EQ(rowsOf(events), (Rows{"Select an Event", "A && B", "C"}));
    EXPECT_EQ(framework::PopupMenu::shownText(events.List(1)), "A & B");
    // The prompt row has no tag, which tells it apart from real events. The ids are kept as
    // strings, not numbers.
    EXPECT_TRUE(events.RowTag(0).isEmpty());
    EXPECT_EQ(events.RowTag(1), framework::Variant(std::string("5")));
    EXPECT_EQ(events.RowTag(2), framework::Variant(std::string("6")));
    EXPECT_EQ(events.ListIndex(), 0);
    const auto state = stepTwo(*window);
    EXPECT_FALSE(state.collection || state.newCollection || state.category || state.newCategory || state.step2);
    EXPECT_FALSE(stepThreeEnabled(*window));
    EXPECT_FALSE(login->isOpen());

    const auto lists = requestsFor(standin::paths::kGetEvents);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(queryValue(lists[0], "acct_no"), kAccount);
}

TEST_F(CatalogueTest, ChoosingAnEventEnablesTheStepsAndFillsBothListsFromTheService)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    chooseEvent(*window, 1);

    const auto cols = requestsFor(standin::paths::kGetColGroups);
    const auto cats = requestsFor(standin::paths::kGetCatGroups);
    // These are assertions that stop the test, because the lines below index the first element.
    // They also show that one choice sends one request to each list.
    ASSERT_EQ(cols.size(), 1u);
    ASSERT_EQ(cats.size(), 1u);
    // Row 1 carries the tag "5", and that tag, not the row's index, goes out as event_id.
    EXPECT_EQ(queryValue(cols[0], "event_id"), "5");
    EXPECT_EQ(queryValue(cats[0], "event_id"), "5");

    EXPECT_EQ(rowsOf(*window->PopupMenuCollection), (Rows{"All Images", "Favourites", "Portraits"}));
    EXPECT_EQ(window->PopupMenuCollection->ListIndex(), 0);
    EXPECT_EQ(window->PopupMenuCollection->RowTag(2), framework::Variant(std::string("51")));
    EXPECT_EQ(rowsOf(*window->PopupMenuGroup), (Rows{kBuiltInCategories[0], kBuiltInCategories[1], "Ceremony", "Party"}));
    // With two built-in rows in front, index 2 is "Ceremony", the first category from the service,
    // and it is selected without any action of the user.
    EXPECT_EQ(window->PopupMenuGroup->ListIndex(), 2);
    EXPECT_EQ(window->PopupMenuGroup->RowTag(3), framework::Variant(std::string("62")));
    const auto state = stepTwo(*window);
    EXPECT_TRUE(state.collection && state.newCollection && state.category && state.newCategory && state.step2);
    EXPECT_TRUE(stepThreeEnabled(*window));
    EXPECT_FALSE(window->BevelButtonUpload->Enabled()) << "the image list is still empty";

    // An event without collections or categories keeps only the built-in rows.
    chooseEvent(*window, 2);
    EXPECT_EQ(rowsOf(*window->PopupMenuCollection), kBuiltInCollections);
    EXPECT_EQ(rowsOf(*window->PopupMenuGroup), kBuiltInCategories);
    // Event C has no row 2 to select, so the menu ends with no selection at all, which differs
    // from standing on the prompt at index 0.
    EXPECT_EQ(window->PopupMenuGroup->ListIndex(), -1);
    EXPECT_TRUE(window->PopupMenuGroup->Enabled());
}

TEST_F(CatalogueTest, FolderNameCategoriesTakeTheCollectionChoiceOutOfUse)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    chooseEvent(*window, 1);
    // The collection is moved to "Portraits" first; starting from row 0, the reset checked below
    // would prove nothing.
    window->PopupMenuCollection->setListIndex(2);

    window->PopupMenuGroup->setListIndex(1);
    EXPECT_EQ(window->PopupMenuCollection->ListIndex(), 0);
    EXPECT_EQ(window->PopupMenuCollection->Text(), "All Images");
    EXPECT_FALSE(window->PopupMenuCollection->Enabled());
    EXPECT_FALSE(window->BevelButtonAddNewCol->Enabled());

    // Going back to the prompt is enough to release the collection controls; no real category has
    // to be chosen.
    window->PopupMenuGroup->setListIndex(0);
    EXPECT_TRUE(window->PopupMenuCollection->Enabled());
    EXPECT_TRUE(window->BevelButtonAddNewCol->Enabled());
}

TEST_F(CatalogueTest, ChoosingNoEventAgainDisablesStepTwoOnly)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    chooseEvent(*window, 1);
    // One row gives the list something to lose, so its survival can be checked.
    window->ListBoxPath->AddRow("", "image.jpg", "/photos/image.jpg");

    window->PopupMenuEvents->setListIndex(0);
    const auto state = stepTwo(*window);
    EXPECT_FALSE(state.collection || state.newCollection || state.category || state.newCategory || state.step2);
    EXPECT_TRUE(stepThreeEnabled(*window));
    EXPECT_EQ(window->ListBoxPath->ListCount(), 1) << "no uploads window: the list survives";
    // The collections of the former event stay in the menu; it is disabled, not emptied.
    EXPECT_EQ(rowsOf(*window->PopupMenuCollection), (Rows{"All Images", "Favourites", "Portraits"}));
}

TEST_F(CatalogueTest, ListRecordsAreSplitAsTheServiceWritesThem)
{
    // Only the whole reply is trimmed; a record must split into exactly an id and a name.
    replyTo(standin::paths::kGetEvents, " 5<sep>A <sp> 6<sep>B<sep>x<sp>7<sp> 8<sep>\n");
    auto window = logIn();
    waitForLoginReplies(*window);

    // Traced by record: "5<sep>A " gives id 5 and keeps the space after A; " 6<sep>B<sep>x" has
    // three parts and "7" has one, so both are dropped; " 8<sep>" has an id and an empty name and
    // is kept.
    EXPECT_EQ(rowsOf(*window->PopupMenuEvents), (Rows{"Select an Event", "A ", ""}));
    EXPECT_EQ(window->PopupMenuEvents->RowTag(1), framework::Variant(std::string("5")));
    // The space before 8 stays in the tag, since it lies inside the reply and the trim reaches the
    // outer ends only.
    EXPECT_EQ(window->PopupMenuEvents->RowTag(2), framework::Variant(std::string(" 8")));
}

TEST_F(CatalogueTest, AnErrorTextListsNothingButAFailedReplyChangesNothing)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    ASSERT_EQ(window->PopupMenuEvents->ListCount(), 3);

    // An answer of the service without records: only the built-in rows stay.
    replyTo(standin::paths::kGetColGroups, "Error: unknown event");
    replyTo(standin::paths::kGetCatGroups, "Error: unknown event");
    chooseEvent(*window, 1);
    EXPECT_EQ(rowsOf(*window->PopupMenuCollection), kBuiltInCollections);
    EXPECT_TRUE(window->PopupMenuGroup->Enabled());

    // Failures leave the menus exactly as they were, and nothing waits on them.
    struct Case {
        const char* what;
        standin::Fault fault;
    };
    // The 500 reply carries a well-formed record on purpose: a row named "Broken" would show that
    // the body was read in spite of the status.
    for (const auto& c : {Case{"status 500", standin::Fault::withStatus(500, "1<sep>Broken")},
                          Case{"status 404", standin::Fault::withStatus(404, "<html>Not Found</html>")},
                          Case{"connection dropped", standin::Fault::closeAfterHeaders()},
                          Case{"blank reply", standin::Fault::withStatus(200, " \r\n")}}) {
        // A reply that is processed enables this menu, as seen above. Turning it off by hand makes
        // any such processing visible.
        window->PopupMenuGroup->setEnabled(false);
        service().injectFault(std::string(standin::paths::kGetEvents), c.fault);
        service().injectFault(std::string(standin::paths::kGetCatGroups), c.fault);
        // The sockets are posted to directly instead of choosing the event again, so the selection
        // at row 1 stays untouched by the test itself.
        window->HTTPSocketGetEvents->Post(service().webUrl() + "/gallery/event_handler/get_events?acct_no=1001");
        window->HTTPSocketGetCats->Post(service().webUrl() + "/gallery/event_handler/get_catgroups?event_id=5");
        // Both sockets must come to rest even after a dropped connection; a socket that stayed
        // busy would run into the pump's time limit.
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return !window->HTTPSocketGetEvents->isBusy() && !window->HTTPSocketGetCats->isBusy(); }))
            << c.what;
        EXPECT_EQ(rowsOf(*window->PopupMenuEvents), (Rows{"Select an Event", "A && B", "C"})) << c.what;
        EXPECT_EQ(window->PopupMenuEvents->ListIndex(), 1) << c.what;
        EXPECT_EQ(rowsOf(*window->PopupMenuGroup), kBuiltInCategories) << c.what;
        EXPECT_FALSE(window->PopupMenuGroup->Enabled()) << c.what;
    }
}

TEST_F(CatalogueTest, NewButtonsAskForALoginFirst)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    const std::string message = "Please login by enetering the Venmarch Plinthway Username and Password above.";

    window->loggedIn = false;
    // One answer for each of the three pushes below.
    DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok(), DialogAnswer::ok()});
    window->BevelButtonAddNewEvent->Push();
    // No event has been chosen, so this button is still off. It is enabled by hand to let the push
    // reach the login check.
    window->BevelButtonAddNewCol->setEnabled(true);
    window->BevelButtonAddNewCol->Push();
    window->BevelButtonAddNewGroup->setEnabled(true);
    window->BevelButtonAddNewGroup->Push();
    EXPECT_EQ(DialogExpectations::shownMessages(), (Rows{message, message, message}));

    // Counts by type, because the list of open windows holds the main window too.
    const auto countOpen = [] {
        int dialogs = 0;
        for (const auto& w : framework::Window::openWindows())
            if (std::dynamic_pointer_cast<WindowAddEvent>(w) || std::dynamic_pointer_cast<WindowAddCollection>(w)
                || std::dynamic_pointer_cast<WindowAddCategory>(w))
                ++dialogs;
        return dialogs;
    };
    EXPECT_EQ(countOpen(), 0);

    window->loggedIn = true;
    window->BevelButtonAddNewEvent->Push();
    EXPECT_EQ(countOpen(), 1);
}

TEST_F(CatalogueTest, WhileUploadsRunAChangeOfChoiceStartsWithAnEmptyList)
{
    auto window = logIn();
    waitForLoginReplies(*window);
    chooseEvent(*window, 1);
    auto uploads = framework::Window::create<WindowFTPUpload>();
    // The list is cleared on a change of choice only while an uploads window is registered;
    // without one it survives, as an earlier test shows.
    ASSERT_EQ(activeFTPUploadWindow, uploads);

    window->ListBoxPath->AddRow("", "a.jpg", "/photos/a.jpg");
    window->ListBoxPath->AddRow("", "b.jpg", "/photos/b.jpg");
    // Hidden by hand, so that its return together with the emptied list can be seen.
    window->StaticTextDrag->setVisible(false);
    window->PopupMenuCollection->setListIndex(2);
    EXPECT_EQ(window->ListBoxPath->ListCount(), 0);
    EXPECT_TRUE(window->StaticTextDrag->Visible());
    EXPECT_FALSE(window->BevelButtonUpload->Enabled());

    // Closing the main window now leaves the login command to the uploads window.
    EXPECT_TRUE(window->Close());
    EXPECT_FALSE(window->FileLoginToVenmarchPlinthway()->isAvailable());
}

TEST_F(CatalogueTest, AnEventListTheServiceNeverAnswersSaysSoAndLeavesTheMenuUsable)
{
    service().injectFault(std::string(standin::paths::kGetEvents), standin::Fault::noAnswer(), 1);
    // Queued before the login, since the dialog comes up while events are being pumped.
    DialogExpectations::answer(DialogAnswer::ok());
    auto window = logIn();
    // Waits for the dialog and not for the login's replies, as the event list's reply is the one
    // that does not come.
    ASSERT_TRUE(testsupport::pumpUntil([] { return !DialogExpectations::shown().empty(); }));
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{ServicePaths::kNoAnswer});
    EXPECT_FALSE(window->HTTPSocketGetEvents->isBusy());
    EXPECT_TRUE(window->PopupMenuEvents->Enabled());

    // Asked again, the list comes.
    window->HTTPSocketGetEvents->Post(service().webUrl() + "/gallery/event_handler/get_events?acct_no=1001");
    // Three rows are the prompt and two events, so the unanswered request has not blocked the
    // socket for a second one.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return window->PopupMenuEvents->ListCount() == 3; }));
}
