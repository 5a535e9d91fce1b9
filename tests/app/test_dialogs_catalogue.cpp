// The new-collection and new-image-category dialogs behave alike; each test
// runs for both.

#include "dialogs/WindowAddCategory.h"
#include "dialogs/WindowAddCollection.h"
#include "framework/BevelButton.h"
#include "framework/HTTPSocket.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "mainwindow/WindowUpload.h"
#include "common/CanvasRadioButton.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/DialogsFixture.h"
#include "support/Pump.h"

#include <string>
#include <string_view>
#include <vector>

using framework::DialogAnswer;
using testsupport::DialogExpectations;
using testsupport::rowTexts;

namespace {

struct CollectionDialog {
    using Dialog = WindowAddCollection;
    static constexpr std::string_view path = standin::paths::kCreateNewCol;
    static constexpr const char* empty = "Please enter the Name of the Collection.";
    static constexpr const char* reserved[2] = {"All Images", "Favourites"};
    static std::string reservedMessage(const std::string& name)
    {
        return name + " is a reserved collection in Plinthway. Please change the collection Name and try again.";
    }
    static constexpr const char* forbidden = "You cannot have the characters * : \\ / ? \" | < > ^ in the Collection "
                                             "Name. Please correct this and try again.";
    static constexpr const char* noEvents = "Please create an Event first for which you wish to Add a New Collection.";
    static constexpr const char* noSelection = "Please select the Event you want to create the new collection for.";
    static constexpr const char* failed = "Error creating New Collection.";

    static framework::BevelButton& newButton(WindowUpload& w) { return *w.BevelButtonAddNewCol; }
    static framework::PopupMenu& menu(WindowUpload& w) { return *w.PopupMenuCollection; }
    static framework::TextField& field(Dialog& d) { return *d.TextFieldCollectionName; }
    static framework::BevelButton& addButton(Dialog& d) { return *d.BevelButtonAddCollection; }
    static framework::BevelButton& cancelButton(Dialog& d) { return *d.BevelButtonCancel; }
    // The dialog's own socket. Its busy state is how add() knows that a request is over.
    static framework::HTTPSocket& client(Dialog& d) { return *d.HTTPSocketAddCol; }

    // Gives 0 when the event has no collection of that name, which a caller can tell from a real
    // id because those are positive.
    static int idOf(standin::StandinServer& s, int eventId, const std::string& name)
    {
        for (const auto& c : s.model().collectionsOf(eventId))
            if (c.name == name)
                return c.id;
        return 0;
    }
    // Keeps the model's order, since the test of a successful add looks for the new name at the
    // end.
    static std::vector<std::string> storedNames(standin::StandinServer& s, int eventId)
    {
        std::vector<std::string> names;
        for (const auto& c : s.model().collectionsOf(eventId))
            names.push_back(c.name);
        return names;
    }

    // A chosen collection takes the uploads: the folder-name choice is
    // switched off and the chosen-collection one on.
    static void beforeAdd(WindowUpload& w)
    {
        // Both buttons start opposite to what expectAfterAdd wants, so the check passes only if
        // the dialog has switched each of them.
        w.RadioButtonBuildCollection->Value = true;
        w.RadioButtonSelectCollection->Value = false;
    }
    static void expectAfterAdd(WindowUpload& w)
    {
        EXPECT_FALSE(w.RadioButtonBuildCollection->Value);
        EXPECT_TRUE(w.RadioButtonSelectCollection->Value);
        EXPECT_NE(w.RadioButtonSelectCollection->buffer, nullptr);
    }
};

// The image-category counterpart of CollectionDialog, with the same member names so that either
// can stand for Kind in the tests.
struct CategoryDialog {
    using Dialog = WindowAddCategory;
    static constexpr std::string_view path = standin::paths::kCreateNewCat;
    static constexpr const char* empty = "Please enter the Name of the Image Category.";
    static constexpr const char* reserved[2] = {"Unsorted", "Rejects"};
    static std::string reservedMessage(const std::string& name)
    {
        return name + " is a reserved image category in Plinthway. Please change the category Name and try again.";
    }
    static constexpr const char* forbidden = "You cannot have the characters * : \\ / ? \" | < > ^ in the Category "
                                             "Name. Please correct this and try again.";
    static constexpr const char* noEvents =
        "Please create an Event first for which you wish to Add a New Image Category.";
    static constexpr const char* noSelection = "Please select the Event you want to create the new category for.";
    static constexpr const char* failed = "Error creating New Category.";

    static framework::BevelButton& newButton(WindowUpload& w) { return *w.BevelButtonAddNewGroup; }
    static framework::PopupMenu& menu(WindowUpload& w) { return *w.PopupMenuGroup; }
    static framework::TextField& field(Dialog& d) { return *d.TextFieldCategoryName; }
    static framework::BevelButton& addButton(Dialog& d) { return *d.BevelButtonAddCategory; }
    static framework::BevelButton& cancelButton(Dialog& d) { return *d.BevelButtonCancel; }
    static framework::HTTPSocket& client(Dialog& d) { return *d.HTTPSocketAddCat; }

    static int idOf(standin::StandinServer& s, int eventId, const std::string& name)
    {
        for (const auto& c : s.model().categoriesOf(eventId))
            if (c.name == name)
                return c.id;
        return 0;
    }
    static std::vector<std::string> storedNames(standin::StandinServer& s, int eventId)
    {
        std::vector<std::string> names;
        for (const auto& c : s.model().categoriesOf(eventId))
            names.push_back(c.name);
        return names;
    }

    // Adding a category has no radio buttons to check, but both hooks must exist because the
    // shared test calls them for either kind.
    static void beforeAdd(WindowUpload&) {}
    static void expectAfterAdd(WindowUpload&) {}
};

// The base of each test depends on the type parameter, so the tests have to reach these members,
// and the inherited ones, through this->.
template <class Kind>
class DialogsCatalogue : public testsupport::DialogsFixture {
protected:
    using Dialog = typename Kind::Dialog;

    // The main window with event 5 "A & B" chosen, and the dialog opened by
    // its "New" button.
    std::shared_ptr<Dialog> openOnChosenEvent()
    {
        main = openMainWindow();
        // Row 0 is the prompt, so the first real event is in row 1.
        chooseEvent(*main, 1);
        Kind::newButton(*main).Push();
        return theOpen<Dialog>();
    }

    // Returns without waiting for a reply. Tests use it directly when the press should send
    // nothing, or when something must happen while the request is still out.
    void pressAdd(Dialog& dialog, const std::string& name)
    {
        Kind::field(dialog).setText(name);
        Kind::addButton(dialog).Push();
    }

    // Presses and then runs the event loop until the socket is idle, so the reply has been dealt
    // with on return. A failed ASSERT leaves only this helper, not the test that called it, and it
    // requires the helper to return void.
    void add(Dialog& dialog, const std::string& name)
    {
        pressAdd(dialog, name);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !Kind::client(dialog).isBusy(); }));
    }

    // The log covers the whole test, so the counts add up: a test that has sent one request
    // expects 2 after the next.
    std::vector<standin::LoggedRequest> sent() { return requestsFor(Kind::path); }

    // Held by the fixture so that the main window outlives openOnChosenEvent and the tests can
    // look at its menus.
    std::shared_ptr<WindowUpload> main;
};

using Kinds = ::testing::Types<CollectionDialog, CategoryDialog>;
// Makes every TYPED_TEST below run once with each of the two structs as TypeParam.
TYPED_TEST_SUITE(DialogsCatalogue, Kinds);

TYPED_TEST(DialogsCatalogue, TheNewEntryIsAddedToTheChosenEventAndChosen)
{
    using Kind = TypeParam;
    auto dialog = this->openOnChosenEvent();
    auto& menu = Kind::menu(*this->main);
    const auto rowsBefore = rowTexts(menu);
    Kind::beforeAdd(*this->main);

    // Each of these signs means something in a query string: left unescaped, the & would end the
    // value after "Kids ", the # would begin a fragment and the + would be decoded as a blank.
    const std::string name = "Kids & Teens #2 + more";
    this->add(*dialog, name);

    const auto requests = this->sent();
    ASSERT_EQ(requests.size(), 1u);
    // Both dialogs send the name as col_name, the category one too, so the parameter needs no
    // entry in the structs.
    EXPECT_EQ(this->queryValue(requests[0], "col_name"), name) << "the name reaches the service intact";
    EXPECT_EQ(this->queryValue(requests[0], "event_id"), "5");
    ASSERT_EQ(Kind::storedNames(this->service(), 5).back(), name);

    auto rows = rowsBefore;
    // A single & in a menu text marks a shortcut letter, so the row doubles it, while the service
    // stores the name with one.
    rows.push_back("Kids && Teens #2 + more");
    EXPECT_EQ(rowTexts(menu), rows);
    const int last = menu.ListCount() - 1;
    // The tag of a row carries the id that the service gave the new entry.
    EXPECT_GT(menu.RowTag(last).toInt(), 0);
    EXPECT_EQ(menu.ListIndex(), last);
    EXPECT_TRUE(menu.Enabled());
    Kind::expectAfterAdd(*this->main);
    EXPECT_FALSE(dialog->isOpen());
}

// The table holds 18 cases: the empty name, two reserved names in three spellings each, ten
// forbidden characters one at a time, and one name with two of them.
TYPED_TEST(DialogsCatalogue, BadNamesAreRefusedBeforeTheEventIsLookedAt)
{
    using Kind = TypeParam;
    std::vector<std::pair<std::string, std::string>> cases{{"", Kind::empty}};
    for (const std::string reserved : Kind::reserved) {
        cases.push_back({reserved, Kind::reservedMessage(reserved)});
        // The lower-case and upper-case spellings must be refused as well, with the message
        // repeating the name as it was typed.
        cases.push_back({framework::Lowercase(reserved), Kind::reservedMessage(reserved)});
        cases.push_back({framework::Uppercase(reserved), Kind::reservedMessage(reserved)});
    }
    // The same ten characters that the forbidden message lists, each placed in the middle of an
    // otherwise good name.
    for (const char c : std::string(":\\/*?<>\"|^"))
        cases.push_back({std::string("Day ") + c + " one", Kind::forbidden});
    // Two forbidden characters in one name still bring a single message.
    cases.push_back({"a<b>c", Kind::forbidden});

    // No events at all: the name is still judged first, and the dialog stays.
    this->main = this->openMainWindow(this->kAccountWithoutEvents);
    ASSERT_EQ(this->main->PopupMenuEvents->ListCount(), 0);
    // One dialog serves every case, because a refused name leaves it open.
    auto dialog = framework::Window::create<typename Kind::Dialog>();
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        DialogExpectations::clearShown();
        DialogExpectations::answer(DialogAnswer::ok());
        this->pressAdd(*dialog, name);
        // Comparing the whole list also proves that no complaint about the missing event follows
        // the one about the name.
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{message});
        EXPECT_TRUE(dialog->isOpen());
    }
    // The names were judged in the dialog, without asking the service.
    EXPECT_TRUE(this->sent().empty());
}

TYPED_TEST(DialogsCatalogue, ReservedNamesWithABlankAroundThemAreTheServicesToJudge)
{
    using Kind = TypeParam;
    auto dialog = this->openOnChosenEvent();
    this->answerNext(Kind::path, "Error");
    DialogExpectations::answer(DialogAnswer::ok());
    // With the blank in front, " Favourites" no longer equals the reserved name, so the dialog
    // lets it through, and the blank must reach the service untrimmed.
    this->add(*dialog, std::string(" ") + Kind::reserved[1]);
    ASSERT_EQ(this->sent().size(), 1u);
    EXPECT_EQ(this->queryValue(this->sent()[0], "col_name"), std::string(" ") + Kind::reserved[1]);
}

// Covers two ways to have no event, each with its own message: an account without events, and a
// filled list with nothing selected. In both the dialog closes, whereas a bad name keeps it open.
TYPED_TEST(DialogsCatalogue, WithoutAChosenEventTheDialogSaysSoAndCloses)
{
    using Kind = TypeParam;
    {
        this->main = this->openMainWindow(this->kAccountWithoutEvents);
        auto dialog = framework::Window::create<typename Kind::Dialog>();
        DialogExpectations::answer(DialogAnswer::ok());
        this->pressAdd(*dialog, "Portraits 2");
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{Kind::noEvents});
        EXPECT_FALSE(dialog->isOpen());
        this->main->Close();
    }
    {
        DialogExpectations::clearShown();
        auto dialog = this->openOnChosenEvent();
        // -1 deselects every row. That differs from choosing row 0, the prompt, which the next
        // test covers.
        this->main->PopupMenuEvents->setListIndex(-1);
        DialogExpectations::answer(DialogAnswer::ok());
        this->pressAdd(*dialog, "Portraits 2");
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{Kind::noSelection});
        EXPECT_FALSE(dialog->isOpen());
    }
    EXPECT_TRUE(this->sent().empty());
}

// The prompt counts as a selection, so the dialog raises no objection and sends event_id 0. The
// refusal comes from the service, and the dialog then stays open for another try.
TYPED_TEST(DialogsCatalogue, ThePromptRowGivesEventZeroWhichTheServiceRefuses)
{
    using Kind = TypeParam;
    auto dialog = this->openOnChosenEvent();
    const auto rowsBefore = rowTexts(Kind::menu(*this->main));
    this->main->PopupMenuEvents->setListIndex(0);
    DialogExpectations::answer(DialogAnswer::ok());
    this->add(*dialog, "Portraits 2");
    ASSERT_EQ(this->sent().size(), 1u);
    EXPECT_EQ(this->queryValue(this->sent()[0], "event_id"), "0");
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{Kind::failed});
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(rowTexts(Kind::menu(*this->main)), rowsBefore);
}

TYPED_TEST(DialogsCatalogue, OnlyAPositiveIdCreatesAnything)
{
    using Kind = TypeParam;
    struct Case {
        std::string body;
        bool failure;
    };
    // Blank replies are passed over in silence, and everything else that is not a positive number
    // is a failure. "77 apples" shows that a leading number is not enough: the whole reply has to
    // be one.
    const std::vector<Case> cases{
        {"", false}, {"\t \n", false}, {"ERROR", true}, {"terror", true}, {"abc", true}, {"0", true}, {"77 apples", true},
    };
    auto dialog = this->openOnChosenEvent();
    auto& menu = Kind::menu(*this->main);
    const auto rowsBefore = rowTexts(menu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        DialogExpectations::clearShown();
        // An answer is queued only where a message is expected, so a silent case leaves none over
        // for the next.
        if (c.failure)
            DialogExpectations::answer(DialogAnswer::ok());
        this->answerNext(Kind::path, c.body);
        this->add(*dialog, "Portraits 2");
        EXPECT_EQ(DialogExpectations::shownMessages(),
                  c.failure ? std::vector<std::string>{Kind::failed} : std::vector<std::string>{});
        EXPECT_TRUE(dialog->isOpen());
        // The typed name survives a failed attempt, so the user can press Add again.
        EXPECT_EQ(Kind::field(*dialog).Text(), "Portraits 2");
        EXPECT_EQ(rowTexts(menu), rowsBefore);
    }

    // Blanks and line ends around the id are ignored, so this reads as 1234. Since the reply is
    // fixed, finding 1234 as the row's tag proves that the id comes from the reply.
    this->answerNext(Kind::path, " 1234\r\n");
    this->add(*dialog, "Portraits 2");
    EXPECT_EQ(menu.RowTag(menu.ListCount() - 1).toInt(), 1234);
    EXPECT_EQ(menu.ListIndex(), menu.ListCount() - 1);
    EXPECT_FALSE(dialog->isOpen());
}

// The new row shows the name as the field holds it when the reply comes; a
// second press before the reply abandons the first request.
TYPED_TEST(DialogsCatalogue, TheRowTakesTheNameAtReplyTimeAndOnlyTheLastPressIsAnswered)
{
    using Kind = TypeParam;
    auto dialog = this->openOnChosenEvent();
    auto& menu = Kind::menu(*this->main);
    auto rows = rowTexts(menu);
    // Called once for every press whose reply is to be held back, which leaves 300 ms to act while
    // the request is out.
    const auto delayed = [this] {
        this->service().injectFault(std::string(Kind::path), standin::Fault::delayed(std::chrono::milliseconds(300)));
    };

    delayed();
    this->pressAdd(*dialog, "Typed First");
    // The request must have reached the service before the field changes. It then carries "Typed
    // First", and only the reply can find the edited text.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return this->sent().size() == 1; }));
    Kind::field(*dialog).setText("Edited & Then");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->isOpen(); }));
    rows.push_back("Edited && Then");
    EXPECT_EQ(rowTexts(menu), rows);

    Kind::newButton(*this->main).Push();
    // The base class depends on the type parameter, so the word template is needed for the
    // compiler to read the < as the start of a template argument.
    dialog = this->template theOpen<typename Kind::Dialog>();
    ASSERT_TRUE(dialog);
    delayed();
    delayed();
    this->pressAdd(*dialog, "One");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return this->sent().size() == 2; }));
    // Pressed while the reply to "One" is still held back, so two requests are under way on the
    // service's side.
    this->pressAdd(*dialog, "Two");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !dialog->isOpen(); }));
    // Index 1 is the abandoned request, whose status stays 0 until the service has answered it.
    // The short pump after that gives a late reply the chance to add a wrong row before the rows
    // are compared.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return this->sent().size() == 3 && this->sent()[1].status != 0; }));
    testsupport::pumpFor(std::chrono::milliseconds(100));
    rows.push_back("Two");
    EXPECT_EQ(rowTexts(menu), rows) << "one new row, for the last press";
    EXPECT_EQ(menu.ListIndex(), menu.ListCount() - 1);
    // The abandoned press still reaches the service; which of the two it
    // stores last depends on the server's threads, so look "Two" up by name.
    const int two = Kind::idOf(this->service(), 5, "Two");
    // idOf gives 0 for a name that was not stored, so this stops the test before a meaningless
    // comparison of ids.
    ASSERT_GT(two, 0);
    EXPECT_EQ(menu.RowTag(menu.ListCount() - 1).toInt(), two) << "the id of \"Two\"";
    // Giving up the first request is silent: the user sees no error for it.
    EXPECT_TRUE(DialogExpectations::shownMessages().empty());
}

TYPED_TEST(DialogsCatalogue, CancelOnlyClosesAndAReplyStillOutAddsNothing)
{
    using Kind = TypeParam;
    auto dialog = this->openOnChosenEvent();
    auto& menu = Kind::menu(*this->main);
    const auto rowsBefore = rowTexts(menu);
    const int chosenBefore = menu.ListIndex();

    this->service().injectFault(std::string(Kind::path), standin::Fault::delayed(std::chrono::milliseconds(150)));
    this->pressAdd(*dialog, "Portraits 2");
    // Cancel is pressed only once the service has the request, so there really is a reply on its
    // way to a closed dialog.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return this->sent().size() == 1; }));
    Kind::cancelButton(*dialog).Push();
    EXPECT_FALSE(dialog->isOpen());

    // Waits until the service has answered, then lets the event loop run a little longer. Without
    // both, the checks below could pass merely because the reply had not arrived yet.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return this->sent().front().status != 0; }));
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rowTexts(menu), rowsBefore);
    EXPECT_EQ(menu.ListIndex(), chosenBefore);
    EXPECT_TRUE(DialogExpectations::shownMessages().empty());
}

} // namespace
