// The resume check after a login: the queue file, the two questions, the
// look-ups of events, collections and image categories, the lines that go,
// the progress window and the closing step.

#include "framework/DialogAnswer.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/MenuItem.h"
#include "framework/Label.h"
#include "framework/ProgressWheel.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "mainwindow/ResumeForMainWindow.h"
#include "mainwindow/WindowUpload.h"
#include "resume/QueueLine.h"
#include "resume/WindowProgress.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "standin/FaultPlan.h"
#include "standin/RequestLog.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/Pump.h"
#include "support/ResumeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using framework::DialogAnswer;
using framework::MessageDialogButtonRole;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::DialogExpectations;
using testsupport::pumpFor;
using testsupport::pumpUntil;

namespace {

// These paths serve both to inject a fault for one kind of request and to count or read the
// requests that arrived, so a test names the same path for both.
constexpr const char* kEventName = "/gallery/event_handler/geteventname";
constexpr const char* kColName = "/gallery/event_handler/getcolname";
constexpr const char* kCatName = "/gallery/event_handler/getcatname";
// The space check goes to this path, with the flag check_data_usage in its query. A count of zero
// here shows that a check ended before its closing step.
constexpr const char* kAjax = "/gallery/photographer/ajax";

constexpr const char* kResumeQuestion =
    "It seems there are some incomplete jobs in the queue. Would you like to begin upload now? (Please note that if "
    "the associated event or collection/category is deleted from Venmarch Plinthway, the files will be removed from "
    "the upload queue.)";
constexpr const char* kMissingQuestion =
    "There are some files in the upload queue which could not be located for upload. Do you wish to delete them from "
    "the upload queue? (Maximum 5 shown below)";
constexpr const char* kNotImagesQuestion =
    "There are some files in the upload queue which are no longer images that can be uploaded (a JPEG or TIFF file "
    "of at most 28MB, not a link). Do you wish to delete them from the upload queue? (Maximum 5 shown below)";
constexpr const char* kNothingLeft = "There are no files to upload.";
// The text starts with a space because it is joined straight onto kNothingLeft. The collection and
// category texts keep that space even where they begin a new paragraph of the message.
constexpr const char* kEventsGone =
    " The following events were not found in Plinthway and hence the associated files in upload queue have been "
    "deleted.";
constexpr const char* kCollectionsGone =
    " The following collections were not found in Plinthway and hence the associated files in upload queue have "
    "been deleted.";
constexpr const char* kCategoriesGone =
    " The following categories were not found in Plinthway and hence the associated files in upload queue have "
    "been deleted.";
constexpr const char* kUsageError = "Error while checking plinthway usage.";

// Both questions of the check put Yes on the action button and No on the alternate one, so the
// answers are given by role and not by caption.
DialogAnswer yes()
{
    return DialogAnswer::press(MessageDialogButtonRole::Action);
}

DialogAnswer no()
{
    return DialogAnswer::press(MessageDialogButtonRole::Alternate);
}

std::string eol2()
{
    return framework::EndOfLine() + framework::EndOfLine();
}

// The tests here follow one pattern: write a queue, queue the dialog answers, inject faults, then
// start the check through logIn() or detect(). Answers and faults come first because the check can
// raise its question at once, and a dialog with no answer waiting would have nothing to close it.
class ResumeCheckTest : public testsupport::ResumeFixture {
protected:
    // The event look-ups held unanswered stay so for the rest of the test:
    // their time-out would end the check with a message of its own.
    static void holdLookUps(WindowUpload& window) { window.HTTPSocketEventName->setTimeoutSeconds(3600); }

    // Ends the check at its space check, so the test sees the first pass alone.
    void refuseSpaceCheck()
    {
        // The reply has status 200, so the transport succeeds, but its text names no amount of
        // space. The check then shows kUsageError and stops, which means that a test using this
        // must queue an OK for that message.
        service().injectFault(kAjax, standin::Fault::withStatus(200, "Error: the database is busy"));
    }
};

TEST_F(ResumeCheckTest, NothingHappensWithoutAQueueOrWithoutLines)
{
    auto window = loggedInWindow();
    const auto documents = home() / "Documents";
    // The preparing step is a plain function pointer. Lambdas without a capture convert to it,
    // which is why the folder is handed in as an argument.
    struct Case {
        const char* name;
        void (*prepare)(const std::filesystem::path& folder);
    };
    const Case cases[] = {
        {"no working folder", [](const std::filesystem::path&) {}},
        {"working folder is a file", [](const std::filesystem::path& folder) { std::ofstream(folder.string()) << "x"; }},
        {"no queue file", [](const std::filesystem::path& folder) { std::filesystem::create_directories(folder); }},
        {"queue is a folder",
         [](const std::filesystem::path& folder) { std::filesystem::create_directories(folder / "incompleteUploads.txt"); }},
        {"empty queue",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder);
             std::ofstream(folder / "incompleteUploads.txt");
         }},
        {"blank queue",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder);
             // White space with both kinds of line end, and a tab: none of it counts as a queued
             // line, so this file must behave like an empty one.
             std::ofstream(folder / "incompleteUploads.txt") << "  \r\n\t\n \n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a working folder, whatever the one before left there;
        // remove_all does not mind if nothing exists.
        std::filesystem::remove_all(queueFolder());
        c.prepare(queueFolder());
        // Stale values are planted so that the checks below prove something: even a check that
        // finds no queue has to clear the ids and the total of an earlier one.
        window->eventIdArray = {99};
        window->totalResumeFileSizeToUpload = 3;

        detect(*window);

        EXPECT_THAT(window->eventIdArray, IsEmpty());
        EXPECT_EQ(window->totalResumeFileSizeToUpload, 0);
        EXPECT_FALSE(window->HTTPSocketEventName->isBusy());
        EXPECT_THAT(openProgressWindows(), IsEmpty());
    }
    EXPECT_THAT(DialogExpectations::shown(), IsEmpty());
    EXPECT_EQ(requestCount(kEventName), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(documents));
}

TEST_F(ResumeCheckTest, NoLeavesTheQueueAndTheNextLoginAsksAgain)
{
    const std::vector<std::string> queue = {line(5, "collection_id", 12, makeImage("a.jpg"))};
    writeQueue(queue);

    // The question comes up during the login, so its answer must be queued before logIn() is
    // called.
    DialogExpectations::answer(no());
    auto window = logIn();
    settle(*window);

    ASSERT_EQ(DialogExpectations::shown().size(), 1u);
    const auto& question = DialogExpectations::shown()[0];
    EXPECT_EQ(question.kind, framework::DialogKind::MessageDialog);
    EXPECT_EQ(question.message, kResumeQuestion);
    EXPECT_EQ(question.icon, framework::DialogIcon::Caution);
    EXPECT_THAT(question.buttons, ElementsAre("Yes", "No"));
    EXPECT_EQ(question.defaultButton, "Yes");
    // No leaves the file as it is, and the window still holds the lines it read in tempStrAr.
    EXPECT_EQ(queueLines(), queue);
    EXPECT_EQ(window->tempStrAr, queue);
    EXPECT_THAT(openProgressWindows(), IsEmpty());

    DialogExpectations::answer(no());
    window = logIn();
    settle(*window);

    // The list of shown dialogs was not cleared between the logins, so the same question must
    // stand in it twice. No look-up was sent after either of them.
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>(2, kResumeQuestion));
    EXPECT_EQ(queueLines(), queue);
    EXPECT_EQ(requestCount(kEventName), 0u);
}

// The queue holds eleven lines: index 0 exists, 1 to 7 are missing, 8 exists, 9 has no image path
// and 10 repeats the last missing file. Both answers to the second question are tried on it.
TEST_F(ResumeCheckTest, YesOffersToDropTheLinesOfMissingImages)
{
    const std::string kept = makeImage("kept.jpg");
    std::vector<std::string> missing;
    for (int i = 1; i <= 7; ++i)
        missing.push_back(missingImage("m" + std::to_string(i) + ".jpg"));
    // The same path continued names another file, which exists.
    const std::string longer = makeImage("m1.jpg.jpg");

    std::vector<std::string> queue = {line(12, "collection_id", 40, kept)};
    for (const auto& path : missing)
        queue.push_back(line(5, "collection_id", 12, path));
    queue.push_back(line(5, "cat_id", 9, longer));
    // A line without an image path names no file that could be missing. It is not offered, and it
    // stays in the queue even when the missing ones are dropped.
    queue.push_back("event_id=5<sp>collection_id=12");
    queue.push_back(line(5, "collection_id", 12, missing[6]));

    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "Yes" : "No");
        writeQueue(queue);
        DialogExpectations::clearShown();
        service().requestLog().clear();
        // The first event look-up is left unanswered, so the check stands still there and the
        // arrays can be read before later steps change them.
        service().injectFault(kEventName, standin::Fault::noAnswer());
        DialogExpectations::answer({yes(), drop ? yes() : no()});

        auto window = loggedInWindow();
        // The time-out has to be set before the look-up is sent, so this comes ahead of detect().
        holdLookUps(*window);
        detect(*window);

        // Walked from the last line: the last five missing entries, a path once per line.
        const std::string expected = kMissingQuestion + eol2()
                                     + framework::Join({missing[6], missing[6], missing[5], missing[4], missing[3]},
                                                       framework::EndOfLine());
        ASSERT_EQ(DialogExpectations::shown().size(), 2u);
        EXPECT_EQ(DialogExpectations::shown()[1].message, expected);
        EXPECT_THAT(DialogExpectations::shown()[1].buttons, ElementsAre("Yes", "No"));
        // The question names five at most, but the list keeps every entry: the seven missing files
        // and the repeat of the last one make eight.
        EXPECT_EQ(window->missingFiles.size(), 8u);

        // Dropping removes all eight missing lines, also those the question did not name, and
        // leaves indexes 0, 8 and 9 in their old order.
        if (drop)
            EXPECT_THAT(queueLines(), ElementsAre(queue[0], queue[8], queue[9]));
        else
            EXPECT_EQ(queueLines(), queue);
        // From the last line up, index 8 gives event 5 with category 9, and index 0 gives event 12
        // with collection 40. Collection 12 occurs only on lines whose file is missing or not
        // named, so it is not gathered.
        EXPECT_THAT(window->eventIdArray, ElementsAre(5, 12));
        EXPECT_THAT(window->catIdArray, ElementsAre(9));
        EXPECT_THAT(window->colIdArray, ElementsAre(40));

        // The check goes on with the event of the last line whose image exists.
        ASSERT_TRUE(pumpUntil([&] { return requestCount(kEventName) == 1; }));
        EXPECT_EQ(queryValue(requestsFor(kEventName)[0], "eventId"), "5");
        EXPECT_EQ(openProgressWindows().size(), 1u);
    }
}

// What the queue names is taken only if the file there now passes the scan's
// rules. A file that is there but is no image the scan would take is never
// sent, and is offered in words of its own: it was found.
TEST_F(ResumeCheckTest, QueuedPathsMustPassTheScansRulesAgain)
{
    const std::string good = makeImage("good.jpg");
    const std::string link = (home() / "Images" / "link.jpg").string();
    // The link leads to an image that passes by itself, so it is refused for being a link and not
    // for what it points to.
    std::filesystem::create_symlink(good, link);
    const std::string large = makeImage("large.jpg");
    // One byte above 28MB is refused, while the next file has exactly 28MB and is still taken.
    // Together the two fix the limit to the byte.
    std::filesystem::resize_file(large, 28 * 1024 * 1024 + 1);
    const std::string limit = makeImage("limit.tif");
    std::filesystem::resize_file(limit, 28 * 1024 * 1024);
    const std::string text = makeImage("notes.txt");
    const std::string pipe = (home() / "Images" / "pipe.jpg").string();
    // A pipe exists but is no regular file. Opening it to read would wait for a writer that never
    // comes, so the check has to tell the kind of file before it opens anything.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string gone = missingImage("gone.jpg");
    const std::vector<std::string> queue = {
        line(5, "collection_id", 12, good), line(5, "collection_id", 12, link), line(5, "collection_id", 12, large),
        line(5, "cat_id", 9, limit),        line(5, "collection_id", 12, text), line(5, "collection_id", 12, pipe),
        line(5, "collection_id", 12, gone),
    };
    struct Case {
        bool dropMissing;
        bool dropNotImages;
        std::vector<std::string> left;
    };
    // The two questions are answered independently, and these are the four combinations. Only
    // index 6 is missing; indexes 1, 2, 4 and 5 are there but not acceptable, so dropping just
    // those leaves 0, 3 and 6.
    const Case cases[] = {
        {false, false, queue},
        {true, false, {queue[0], queue[1], queue[2], queue[3], queue[4], queue[5]}},
        {false, true, {queue[0], queue[3], queue[6]}},
        {true, true, {queue[0], queue[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dropMissing ? "drop" : "keep") + " missing, "
                     + (c.dropNotImages ? "drop" : "keep") + " no longer images");
        writeQueue(queue);
        DialogExpectations::clearShown();
        service().injectFault(kEventName, standin::Fault::noAnswer());
        // The answers are used in the order of the questions: whether to resume, then the missing
        // files, then the files that are no longer images.
        DialogExpectations::answer({yes(), c.dropMissing ? yes() : no(), c.dropNotImages ? yes() : no()});

        auto window = loggedInWindow();
        holdLookUps(*window);
        detect(*window);

        ASSERT_EQ(DialogExpectations::shown().size(), 3u);
        EXPECT_EQ(DialogExpectations::shown()[1].message, kMissingQuestion + eol2() + gone);
        // The four names run from the last queued line to the first, as for missing files, and
        // stay below the limit of five.
        EXPECT_EQ(DialogExpectations::shown()[2].message,
                  kNotImagesQuestion + eol2() + framework::Join({pipe, text, large, link}, framework::EndOfLine()));
        EXPECT_THAT(DialogExpectations::shown()[2].buttons, ElementsAre("Yes", "No"));
        EXPECT_EQ(DialogExpectations::shown()[2].defaultButton, "Yes");
        EXPECT_THAT(window->missingFiles, ElementsAre(gone));
        // The ids are the same in all four cases. Keeping a refused line in the queue does not
        // bring its file into this check.
        EXPECT_THAT(window->colIdArray, ElementsAre(12));
        EXPECT_THAT(window->catIdArray, ElementsAre(9));
        EXPECT_EQ(queueLines(), c.left);
        ASSERT_TRUE(pumpUntil([&] { return window->HTTPSocketEventName->isBusy(); }));
    }
}

// A queued path with white space at an end reads, trimmed, as another file:
// it is offered as not found, never resumed as that other file, and only its
// own line goes when the offer is taken.
TEST_F(ResumeCheckTest, APathWithWhiteSpaceAtAnEndIsOfferedAsNotFound)
{
    const std::string shot = makeImage("shot.jpg");
    // A space, a tab and a no-break space, the last written as its two UTF-8 bytes. Trimmed, each
    // of these paths would become that of the existing shot.jpg.
    const std::vector<std::string> spaced = {shot + " ", shot + "\t", shot + "\xC2\xA0"};
    const std::vector<std::string> queue = {line(5, "collection_id", 40, shot), line(5, "collection_id", 12, spaced[0]),
                                            line(5, "cat_id", 9, spaced[1]), line(5, "collection_id", 12, spaced[2])};
    writeQueue(queue);
    service().injectFault(kEventName, standin::Fault::noAnswer());
    DialogExpectations::answer({yes(), yes()});

    auto window = loggedInWindow();
    detect(*window);

    EXPECT_THAT(window->missingFiles, ElementsAre(spaced[2], spaced[1], spaced[0]));
    // Only the line with the exact path adds an id. Collection 12 and category 9 belong to the
    // spaced paths, so their absence shows that none of those was taken for the real file.
    EXPECT_THAT(window->colIdArray, ElementsAre(40));
    EXPECT_THAT(window->catIdArray, IsEmpty());
    EXPECT_EQ(queueLines(), std::vector<std::string>{queue[0]});
}

// The image path is all that follows the first "<sp>imagePath=": a file name
// may hold "<sp>" in any letter case.
TEST_F(ResumeCheckTest, APathHoldingTheFieldMarkerIsReadWhole)
{
    const std::string marked = makeImage("a<sp>b.jpg");
    // This name holds the complete marker, in other letters. A reader that cut at the last marker
    // would be left with d.jpg, so only the first one may count.
    const std::string keyed = makeImage("c<SP>imagePath=d.jpg");
    // What the cut path would name exists too, and must not be taken for it.
    makeImage("a");
    const std::vector<std::string> queue = {line(5, "collection_id", 12, marked), line(5, "cat_id", 9, keyed),
                                            line(5, "collection_id", 12, missingImage("x<Sp>gone.jpg"))};
    writeQueue(queue);
    service().injectFault(kEventName, standin::Fault::noAnswer());
    DialogExpectations::answer({yes(), yes()});

    auto window = loggedInWindow();
    holdLookUps(*window);
    detect(*window);

    // The missing name is reported in full with its own marker, and only its line goes. The ids 12
    // and 9 show that the two marked files were found.
    EXPECT_THAT(window->missingFiles, ElementsAre(missingImage("x<Sp>gone.jpg")));
    EXPECT_THAT(queueLines(), ElementsAre(queue[0], queue[1]));
    EXPECT_THAT(window->colIdArray, ElementsAre(12));
    EXPECT_THAT(window->catIdArray, ElementsAre(9));
}

TEST_F(ResumeCheckTest, WhenEveryImageIsMissingTheirLinesGoAndNothingElseHappens)
{
    writeQueue({line(5, "collection_id", 12, missingImage("a.jpg")), line(5, "cat_id", 9, missingImage("b.jpg"))});
    // Two answers are enough: one to resume and one to drop the missing lines. With no line left
    // the check ends silently, without the message that there is nothing to upload.
    DialogExpectations::answer({yes(), yes()});

    auto window = logIn();
    settle(*window);

    // The queue file is emptied but not deleted.
    EXPECT_TRUE(std::filesystem::exists(queuePath()));
    EXPECT_THAT(queueLines(), IsEmpty());
    EXPECT_THAT(openProgressWindows(), IsEmpty());
    EXPECT_EQ(requestCount(kEventName), 0u);
}

TEST_F(ResumeCheckTest, LinesOfVanishedEventsCollectionsAndCategoriesLeaveTheQueue)
{
    service().model().removeEvent(1);
    service().model().removeCollection(123);
    service().model().removeCategory(90);
    refuseSpaceCheck();
    // The lines cover each way to go or to stay. Event 1 takes the first and last line with it,
    // category 90 the third and collection 123 the fourth; the second, fifth, sixth and seventh
    // remain.
    const std::vector<std::string> queue = {
        line(1, "collection_id", -1, makeImage("1.jpg")),
        line(12, "collection_id", 40, makeImage("2.jpg", 3000)),
        line(12, "cat_id", 90, makeImage("3.jpg")),
        line(5, "collection_id", 123, makeImage("4.jpg")),
        line(5, "collection_id", 12, makeImage("5.jpg", 2000)),
        line(5, "cat_id", 9, makeImage("6.jpg", 1000)),
        line(57, "collection_id", -2, makeImage("7.jpg", 500)),
        line(1, "collection_id", -2, makeImage("8.jpg")),
    };
    writeQueue(queue);
    // A twin left by a run that died half way is replaced, not appended to.
    std::ofstream(queueFolder() / "incompleteUploads_temp.txt") << "stale\n";
    // The second answer is for the usage error that the refused space check shows at the end.
    DialogExpectations::answer({yes(), DialogAnswer::ok()});

    auto window = logIn();
    settle(*window);

    EXPECT_THAT(queueLines(), ElementsAre(queue[1], queue[4], queue[5], queue[6]));
    EXPECT_FALSE(std::filesystem::exists(queueFolder() / "incompleteUploads_temp.txt"));
    // Events are asked about in the order they are met from the last line up, and once each: event
    // 1 stands on two lines but is asked about a single time.
    EXPECT_THAT(askedIds(kEventName), ElementsAre("1", "57", "5", "12"));
    // The collection values -1 and -2 are never looked up, since they name no single collection.
    // Such a line depends on its event alone.
    EXPECT_THAT(askedIds(kColName), ElementsAre("12", "123", "40"));
    EXPECT_THAT(askedIds(kCatName), ElementsAre("9", "90"));
    EXPECT_THAT(window->removedEventList, ElementsAre(1));
    EXPECT_THAT(window->removedColList, ElementsAre(123));
    EXPECT_THAT(window->removedCatList, ElementsAre(90));
    // An event queued with -1 goes into the first list and one with -2 into the second. Event 1
    // had both values but is gone, so only event 57 with its -2 is left.
    EXPECT_THAT(window->eventIdsNotColsFav, IsEmpty());
    EXPECT_THAT(window->eventIdsNotColsAll, ElementsAre(57));
    // The three counters follow the look-ups still to come and must all be back at zero when the
    // check has ended.
    EXPECT_EQ(window->tempEventCounter + window->tempColCounter + window->tempCatCounter, 0);

    // One space check, for the four images left.
    const double total = (3000 + 2000 + 1000 + 500) / 1024.0 / 1024.0;
    // The sum covers only the lines that stayed: 6500 bytes divided twice by 1024, about 0.0062MB.
    // The lines of vanished ids must not be part of it.
    EXPECT_DOUBLE_EQ(window->totalResumeFileSizeToUpload, total);
    const auto checks = requestsFor(kAjax);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(queryValue(checks[0], "flag"), "check_data_usage");
    EXPECT_EQ(queryValue(checks[0], "upload_size"), framework::Str(total));
    EXPECT_EQ(queryValue(checks[0], "pg_id"), kAccount);
    EXPECT_EQ(DialogExpectations::shownMessages().back(), kUsageError);
    EXPECT_THAT(openProgressWindows(), IsEmpty());
}

// The gone id is the one the reply names, whatever id was asked about.
TEST_F(ResumeCheckTest, AGoneReplyForAnotherIdDropsTheLinesOfTheIdItNames)
{
    refuseSpaceCheck();
    const std::vector<std::string> queue = {
        line(5, "collection_id", 12, makeImage("5.jpg")),
        line(12, "collection_id", 40, makeImage("12.jpg")),
        line(57, "collection_id", -1, makeImage("57.jpg")),
    };
    writeQueue(queue);
    // Events are asked about from the last line up: 57 first.
    service().injectFault(kEventName, standin::Fault::withStatus(200, "Error-Event no longer exists-5"));
    // One answer resumes, the other closes the usage error.
    DialogExpectations::answer({yes(), DialogAnswer::ok()});

    auto window = logIn();
    settle(*window);

    // Event 5 is still asked about in its turn, although the first reply already named it as gone.
    // The service knows it, yet that later reply does not bring its line back.
    EXPECT_THAT(askedIds(kEventName), ElementsAre("57", "12", "5"));
    EXPECT_THAT(queueLines(), ElementsAre(queue[1], queue[2]));
    EXPECT_THAT(window->removedEventList, ElementsAre(5));
    // The event that was really asked about counts as found, so 57 keeps its line and is listed
    // under its value -1.
    EXPECT_THAT(window->eventIdsNotColsFav, ElementsAre(57));
}

TEST_F(ResumeCheckTest, WhenNothingIsLeftTheCheckSaysSoAndNamesWhatVanished)
{
    struct Case {
        const char* name;
        std::vector<int> goneEvents, goneCollections, goneCategories;
        bool missingAndEmptyImages;
        std::string message;
    };
    // The ids are joined by commas in the order they were asked about, hence 1 before 57, which is
    // the later line first. When both kinds vanish, the collections come before the categories,
    // each with its own list.
    const Case cases[] = {
        {"events", {1, 57}, {}, {}, false, kNothingLeft + std::string(kEventsGone) + eol2() + "1,57"},
        {"collections and categories side by side", {}, {123}, {9}, false,
         kNothingLeft + std::string(kCollectionsGone) + eol2() + "123" + eol2() + kCategoriesGone + eol2() + "9"},
        {"only missing and empty images", {}, {}, {}, true, kNothingLeft},
    };
    // All cases share one window, so whatever a case left in its arrays or its total would show in
    // the next.
    auto window = loggedInWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events, collections and categories removed for the case before have to be back
        // before this one removes its own.
        resetModel();
        for (const int id : c.goneEvents)
            service().model().removeEvent(id);
        for (const int id : c.goneCollections)
            service().model().removeCollection(id);
        for (const int id : c.goneCategories)
            service().model().removeCategory(id);
        std::vector<std::string> queue;
        // The missing file is kept by a No and the other image has no bytes. The total is
        // therefore zero, and the check reports nothing to upload while both lines stay in the
        // queue.
        if (c.missingAndEmptyImages)
            queue = {line(5, "collection_id", 12, missingImage("gone.jpg")),
                     line(5, "collection_id", 12, makeImage("empty.jpg", 0))};
        else if (!c.goneEvents.empty())
            queue = {line(57, "collection_id", -1, makeImage("57.jpg")), line(1, "collection_id", -2, makeImage("1.jpg"))};
        else
            queue = {line(5, "collection_id", 123, makeImage("123.jpg")), line(5, "cat_id", 9, makeImage("9.jpg"))};
        writeQueue(queue);
        DialogExpectations::clearShown();
        if (c.missingAndEmptyImages)
            DialogExpectations::answer({yes(), no(), DialogAnswer::ok()});
        else
            DialogExpectations::answer({yes(), DialogAnswer::ok()});

        detect(*window);
        settle(*window);

        ASSERT_FALSE(DialogExpectations::shown().empty());
        EXPECT_EQ(DialogExpectations::shown().back().kind, framework::DialogKind::Message);
        EXPECT_EQ(DialogExpectations::shown().back().message, c.message);
        if (c.missingAndEmptyImages)
            EXPECT_EQ(queueLines(), queue);
        else
            EXPECT_THAT(queueLines(), IsEmpty());
        // The check clears what it gathered when it ends this way, including the lists of vanished
        // ids it has just put into the message.
        EXPECT_THAT(window->tempStrAr, IsEmpty());
        EXPECT_THAT(window->eventIdArray, IsEmpty());
        EXPECT_THAT(window->removedEventList, IsEmpty());
        EXPECT_THAT(window->missingFiles, IsEmpty());
        EXPECT_EQ(window->totalResumeFileSizeToUpload, 0);
        EXPECT_THAT(openProgressWindows(), IsEmpty());
        EXPECT_FALSE(window->spaceTestResume->isBusy());
    }
    // With nothing left to send there is no size to ask about, so none of the cases reaches the
    // space check.
    EXPECT_EQ(requestCount(kAjax), 0u);
}

TEST_F(ResumeCheckTest, TheSpaceReplyExplainsWhyTheResumeStops)
{
    const std::string notEnough =
        "Your Venmarch Plinthway account doesn't seem to have enough space to upload these images." + eol2()
        + "You are trying to upload ";
    // The status comes last and has a default, so that only the case with a failing status needs
    // to give one.
    struct Case {
        const char* reply;
        std::string message;
        int status = 200;
    };
    const Case cases[] = {
        {" 12.5\n", notEnough + "1.5MB but you seem to have only 12.5MB of space available."},
        // A reply that names no amount is an answer the check could not read:
        // it failed, and the account may well have room. Never the reply itself.
        {"", kUsageError},
        {"<html>Proxy: full</html>", kUsageError},
        {"<html><body>502 Bad Gateway</body></html>", kUsageError, 502},
        {"\x01\x02garbage", kUsageError},
        {"<b>error</b> in the usage query", kUsageError},
    };
    // 1536 times 1024 bytes is exactly 1.5MB, the figure the first message has to show. The
    // available amount of 12.5 is read from a reply with white space around it.
    const std::vector<std::string> queue = {line(5, "collection_id", 12, makeImage("big.jpg", 1536 * 1024))};
    auto window = loggedInWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        writeQueue(queue);
        DialogExpectations::clearShown();
        service().injectFault(kAjax, standin::Fault::withStatus(c.status, c.reply));
        DialogExpectations::answer({yes(), DialogAnswer::ok()});

        detect(*window);
        settle(*window);

        // Even a larger amount than needed ends in the message about space when the service names
        // one: the reply is read as a refusal, not compared with the size here.
        EXPECT_EQ(DialogExpectations::shownMessages().back(), c.message);
        EXPECT_EQ(queueLines(), queue);
        // A check stopped at this point keeps its ids and its queue, unlike one that found nothing
        // to upload.
        EXPECT_THAT(window->colIdArray, ElementsAre(12));
    }
    // Each case went through the look-up of collection 12 exactly once before the space check, so
    // none of them ended early.
    EXPECT_EQ(requestCount(kColName), std::size(cases));
}

TEST_F(ResumeCheckTest, RewritesKeepWhatOtherWritersDidMeanwhile)
{
    service().model().removeEvent(1);
    const std::string a = line(5, "collection_id", 12, makeImage("a.jpg"));
    const std::string b = line(5, "collection_id", 12, makeImage("b.jpg"));
    const std::string gone = line(1, "collection_id", -1, makeImage("c.jpg"));
    const std::string added = line(5, "cat_id", 9, makeImage("d.jpg"));
    auto window = loggedInWindow();

    // In one case another writer changes the queue while the check waits, in the other it deletes
    // the file. In both the check later removes the lines of event 1 from whatever is there by
    // then.
    struct Case {
        const char* name;
        bool deleteQueue;
    };
    for (const Case c : {Case{"a job registers a and another job starts", false}, Case{"the queue goes", true}}) {
        SCOPED_TRACE(c.name);
        writeQueue({a, b, gone});
        DialogExpectations::clearShown();
        refuseSpaceCheck();
        DialogExpectations::answer({yes(), DialogAnswer::ok()});

        detect(*window);
        // The check has read the queue and waits for the service about event 1.
        ASSERT_TRUE(window->HTTPSocketEventName->isBusy());
        // The change comes after the lines were read and before the rewrite. Writing back the
        // lines in memory would return the registered line a and lose the added one, so the
        // rewrite has to start from the file as it is now.
        if (c.deleteQueue)
            std::filesystem::remove(queuePath());
        else
            writeQueue({b, added});
        settle(*window);

        EXPECT_THAT(window->removedEventList, ElementsAre(1));
        // A queue that was deleted meanwhile must not be created again by the rewrite.
        if (c.deleteQueue)
            EXPECT_FALSE(std::filesystem::exists(queuePath()));
        else
            EXPECT_THAT(queueLines(), ElementsAre(b, added));
    }
}

TEST_F(ResumeCheckTest, AFailedRewriteLeavesTheQueueAsItWasAndSaysSo)
{
    // Event 1 is gone, so the check has a line to remove and must attempt a rewrite.
    service().model().removeEvent(1);
    const std::vector<std::string> queue = {line(5, "collection_id", 12, makeImage("a.jpg")),
                                            line(1, "collection_id", -1, makeImage("b.jpg"))};
    writeQueue(queue);
    // The twin's place is taken, so no rewrite can go through it.
    std::filesystem::create_directories(queueFolder() / "incompleteUploads_temp.txt");
    refuseSpaceCheck();
    // Three dialogs need an answer: the question, the report of the failed rewrite and the usage
    // error.
    DialogExpectations::answer({yes(), DialogAnswer::ok(), DialogAnswer::ok()});

    auto window = logIn();
    settle(*window);

    const auto messages = DialogExpectations::shownMessages();
    ASSERT_EQ(messages.size(), 3u);
    // Only the beginning is compared, because the text goes on after it with more than this test
    // fixes.
    EXPECT_THAT(messages[1], testing::StartsWith("The upload queue could not be updated; it is unchanged. "));
    // The failed rewrite does not end the check. It goes on to the space check, whose error is the
    // last message, and the line of the vanished event is still in the file.
    EXPECT_EQ(messages[2], kUsageError);
    EXPECT_EQ(queueLines(), queue);
}

TEST_F(ResumeCheckTest, ANewProgressWindowWaitsWithAnEmptyLabelAndAHiddenWheel)
{
    const auto window = framework::Window::create<WindowProgress>();
    // The window enters itself in the global on creation and leaves it on closing. The check
    // relies on this to find a window that is already open.
    EXPECT_EQ(activeProgressWindow, window);
    EXPECT_EQ(window->LabelStatus->Text(), "");
    EXPECT_FALSE(window->ProgressWheel1->Visible());
    EXPECT_FALSE(window->ProgressWheel1->Enabled());
    EXPECT_EQ(window->Width(), 342);
    EXPECT_EQ(window->Height(), 64);
    window->Close();
    EXPECT_EQ(activeProgressWindow, nullptr);
}

TEST_F(ResumeCheckTest, TheProgressWindowOpensOnceAndClosesWhenAChainBreaks)
{
    writeQueue({line(5, "collection_id", 12, makeImage("a.jpg"))});
    // Two look-ups are left unanswered, one for each of the two checks started below.
    service().injectFault(kEventName, standin::Fault::noAnswer(), 2);
    auto window = loggedInWindow();
    holdLookUps(*window);

    DialogExpectations::answer(yes());
    detect(*window);
    const auto progress = openProgressWindows();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(activeProgressWindow, progress[0]);
    EXPECT_EQ(progress[0]->LabelStatus->Text(), "Checking Plinthway, Please wait...");
    EXPECT_TRUE(progress[0]->ProgressWheel1->Visible());
    EXPECT_TRUE(progress[0]->ProgressWheel1->Enabled());

    // A check that starts while the window is still up reuses it.
    progress[0]->LabelStatus->setText("stale");
    DialogExpectations::answer(yes());
    detect(*window);
    // The list of open windows is the same as before, so the second check neither opened another
    // window nor replaced the first.
    EXPECT_EQ(openProgressWindows(), progress);
    EXPECT_EQ(progress[0]->LabelStatus->Text(), "Checking Plinthway, Please wait...");

    // The service going away breaks the connection of the look-up in flight.
    service().stop();
    // The broken connection arrives as an event, so the loop must be pumped until the window goes.
    // No further dialog answer is queued for this ending.
    ASSERT_TRUE(pumpUntil([] { return activeProgressWindow == nullptr; }));
    EXPECT_THAT(openProgressWindows(), IsEmpty());
    EXPECT_FALSE(window->spaceTestResume->isBusy());
}

TEST_F(ResumeCheckTest, ABrokenChainClosesTheProgressWindowAndTheOtherChainStillCloses)
{
    writeQueue({line(5, "collection_id", 12, makeImage("a.jpg")), line(5, "cat_id", 9, makeImage("b.jpg"))});
    auto window = loggedInWindow();

    // The flag closes tells whether the closing step, the space check, is still reached. A failed
    // collection or category look-up ends only its own chain; a failed event look-up stops
    // everything that would follow.
    struct Case {
        const char* name;
        const char* path;
        standin::Fault fault;
        bool closes;
    };
    const Case cases[] = {
        {"collection look-up loses its connection", kColName, standin::Fault::closeAfterHeaders(), true},
        {"image category look-up answers nothing", kCatName, standin::Fault::withStatus(200, ""), true},
        {"event look-up answers nothing", kEventName, standin::Fault::withStatus(200, ""), false},
        {"event look-up loses its connection", kEventName, standin::Fault::closeAfterHeaders(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so the counts below belong to this case alone.
        service().requestLog().clear();
        DialogExpectations::clearShown();
        service().injectFault(c.path, c.fault);
        refuseSpaceCheck();
        DialogExpectations::answer(yes());
        // The OK is added behind the Yes only where the refused space check will show its error.
        // In the other cases no message comes that would use it.
        if (c.closes)
            DialogExpectations::answer(DialogAnswer::ok());

        detect(*window);
        settle(*window);

        EXPECT_THAT(openProgressWindows(), IsEmpty());
        EXPECT_EQ(requestCount(kAjax), c.closes ? 1u : 0u);
        // The collection look-up follows the events, so it is never sent when the event look-up
        // fails.
        EXPECT_EQ(requestCount(kColName), c.closes ? 1u : 0u);
        // In the event cases the refusal set up for the space check is never used. It is cleared
        // here so that it cannot reach into the next case.
        service().faults().clear();
    }
}

TEST(QueueLineTest, ReadsLinesAndTellsWhichIdTheyBelongTo)
{
    // White space around the path is trimmed, and an equals sign inside it belongs to the path.
    // The second value stays text, so -1 is kept as written.
    const QueueLine plain = QueueLine::read("event_id=12<sp>collection_id=-1<sp>imagePath= /a/b=c.jpg ");
    EXPECT_TRUE(plain.usable);
    EXPECT_EQ(plain.eventId, 12);
    EXPECT_EQ(plain.secondValue, "-1");
    EXPECT_FALSE(plain.isCategory);
    EXPECT_EQ(plain.imagePath, "/a/b=c.jpg");

    // All after the first "<sp>imagePath=", whatever the path holds.
    EXPECT_EQ(QueueLine::read("event_id=5<sp>cat_id=9<sp>imagePath=/x<sp>y.jpg").imagePath, "/x<sp>y.jpg");
    // The marker counts in any letter case, but only its first occurrence ends the fields; a
    // second one is part of the file name.
    EXPECT_EQ(QueueLine::read("event_id=5<sp>cat_id=9<SP>imagePath=/x<SP>imagePath=y.jpg").imagePath,
              "/x<SP>imagePath=y.jpg");
    EXPECT_TRUE(QueueLine::read("event_id=5<sp>cat_id=9<SP>imagePath=/x<SP>imagePath=y.jpg").isCategory);
    EXPECT_TRUE(QueueLine::read("event_id=5<sp>CAT_ID=9<sp>imagePath=/x.jpg").isCategory);
    // The kind of line is told by the key of its second field. The same word inside the image path
    // must not make it a category.
    EXPECT_FALSE(QueueLine::read("event_id=5<sp>collection_id=9<sp>imagePath=/cat_id/x.jpg").isCategory);
    EXPECT_FALSE(QueueLine::read("event_id=5<sp>collection_id=9").usable);
    // A key without an equals sign has no value, which is recorded apart from the number so that
    // it is not mistaken for an id.
    EXPECT_FALSE(QueueLine::read("event_id<sp>collection_id=9<sp>imagePath=/x.jpg").hasEventValue);
    EXPECT_EQ(QueueLine::read("event_id=5<sp>collection_id=9<sp>imagePath").imagePath, "");

    // The ids 123, 12 and 1 begin alike, and the path ends in something that looks like an event
    // field. A match must cover the whole number, in its own field and under the right key.
    const std::string line = "event_id=123<sp>collection_id=12<sp>imagePath=/event_id=1";
    EXPECT_TRUE(QueueLine::belongsTo(line, QueueLine::Key::Event, 123));
    EXPECT_FALSE(QueueLine::belongsTo(line, QueueLine::Key::Event, 12));
    EXPECT_FALSE(QueueLine::belongsTo(line, QueueLine::Key::Event, 1));
    EXPECT_TRUE(QueueLine::belongsTo(line, QueueLine::Key::Collection, 12));
    EXPECT_FALSE(QueueLine::belongsTo(line, QueueLine::Key::Collection, 1));
    EXPECT_FALSE(QueueLine::belongsTo(line, QueueLine::Key::Category, 12));
    // The negative collection values can be matched like any other id.
    EXPECT_TRUE(QueueLine::belongsTo("event_id=5<sp>collection_id=-2<sp>imagePath=/x", QueueLine::Key::Collection, -2));
}

} // namespace

// A request of the check that no reply ever answers ends at its own time-out:
// the progress window goes, the photographer hears why nothing happens, and
// every queued line stays for the next login.
TEST_F(ResumeCheckTest, ARequestTheServiceNeverAnswersEndsTheCheckAndSaysSo)
{
    // The first line leads through all three requests. The second has -1 and so adds no collection
    // look-up, which keeps the expected count at one for each path.
    const std::vector<std::string> queue = {line(5, "collection_id", 12, makeImage("a.jpg")),
                                            line(5, "collection_id", -1, makeImage("b.jpg"))};
    const std::string noAnswer =
        "Venmarch Plinthway did not answer, so the incomplete jobs were not resumed. The images in the upload queue "
        "stay there for the next login.";
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"the event look-up", kEventName},
        {"the collection look-up", kColName},
        {"the space check", kAjax},
    };
    auto window = loggedInWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeQueue(queue);
        DialogExpectations::clearShown();
        service().requestLog().clear();
        // Only one request stays unanswered; those before it get their usual replies, so the check
        // stops exactly at the step the case names.
        service().injectFault(c.path, standin::Fault::noAnswer(), 1);
        DialogExpectations::answer({yes(), DialogAnswer::ok()});

        detect(*window);
        // The request must have reached the service before the wait for the time-out begins, so
        // that the message is known to come from this step.
        ASSERT_TRUE(pumpUntil([&] { return requestCount(c.path) == 1; }));
        // No reply ever comes: the request's own time-out ends the check.
        ASSERT_TRUE(pumpUntil([] { return DialogExpectations::shown().size() == 2; }));
        settle(*window);

        EXPECT_EQ(DialogExpectations::shown().back().kind, framework::DialogKind::Message);
        EXPECT_EQ(DialogExpectations::shown().back().message, noAnswer);
        EXPECT_THAT(openProgressWindows(), IsEmpty());
        EXPECT_FALSE(window->HTTPSocketEventName->isBusy());
        EXPECT_EQ(queueLines(), queue);
        // No upload starts after a time-out, even where the events and collections had already
        // been confirmed.
        EXPECT_EQ(activeFTPUploadWindow, nullptr);
        // The path is wrapped in a string_view to compare the text; two plain pointers would be
        // compared by address. The space check is sent only in the case that leaves it unanswered.
        EXPECT_EQ(requestCount(kAjax), std::string_view(c.path) == kAjax ? 1u : 0u);
    }
}

// Enough lines that the walk over them takes many slices, even on a fast machine.
constexpr int kLongQueue = 20000;

// A second login while the walk over a long queue is under way: the walk of
// the first check ends where it stands, and nothing it found reaches the new one.
TEST_F(ResumeCheckTest, ALoginDuringTheWalkStartsAfreshAndTheFirstWalkActsOnNothing)
{
    std::vector<std::string> first;
    // Every line names a different missing file, so anything left over from this walk would show
    // up in missingFiles or as a second question.
    for (int i = 0; i < kLongQueue; ++i)
        first.push_back(line(5, "collection_id", 12, missingImage("m" + std::to_string(i) + ".jpg")));
    writeQueue(first);
    service().injectFault(kEventName, standin::Fault::noAnswer());
    auto window = loggedInWindow();
    holdLookUps(*window);
    DialogExpectations::answer(yes());
    // The check is started directly and not through detect(), so the test gets control back while
    // the walk is still running. The assertion on the next line makes sure that it is.
    window->resumeCheck()->DetectIncompleteUploads();
    ASSERT_TRUE(window->resumeWalkRunning);

    // The queue as the second check finds it: its walk is as long as the first's.
    const std::vector<std::string> second(kLongQueue, line(12, "collection_id", 40, makeImage("kept.jpg")));
    writeQueue(second);
    // The first Yes was used by the first check; the second check asks its own question and needs
    // another.
    DialogExpectations::answer(yes());
    detect(*window);
    ASSERT_TRUE(pumpUntil([&] { return requestCount(kEventName) == 1; }));
    // Room for whatever of the first walk could still run.
    pumpFor(std::chrono::milliseconds(500));

    // The question about missing files appears nowhere, although the first walk was full of them.
    // It ended before it could ask.
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>(2, kResumeQuestion));
    EXPECT_THAT(window->missingFiles, IsEmpty());
    // Twenty thousand equal lines give one event and one collection. Event 5 and collection 12 of
    // the first queue must not be among them.
    EXPECT_THAT(window->eventIdArray, ElementsAre(12));
    EXPECT_THAT(window->colIdArray, ElementsAre(40));
    EXPECT_THAT(askedIds(kEventName), ElementsAre("12"));
    EXPECT_EQ(queueLines(), second);
}

// Clear Queue while the check walks the lines it read: the check ends, and
// nothing it gathered is asked about, offered or written back.
TEST_F(ResumeCheckTest, ClearQueueDuringTheWalkEndsTheCheck)
{
    startApplicationObject();
    keepApplicationRunning();
    std::vector<std::string> queue;
    // Existing and missing files alternate, so the walk has gathered some of both kinds when it is
    // cut off and either could give itself away later.
    for (int i = 0; i < kLongQueue; ++i)
        queue.push_back(line(5, "collection_id", 12, i % 2 == 0 ? makeImage("a.jpg") : missingImage("gone.jpg")));
    writeQueue(queue);
    auto window = loggedInWindow();
    DialogExpectations::answer(yes());
    window->resumeCheck()->DetectIncompleteUploads();
    ASSERT_TRUE(window->resumeWalkRunning);

    // This answer is for the message that the queue was cleared, which the menu command shows.
    DialogExpectations::answer(framework::DialogAnswer::ok());
    FileClearQueue()->trigger();
    // The flag is down as soon as the command returns, before any event is pumped, so a slice of
    // the walk that is still waiting finds the check ended.
    EXPECT_FALSE(window->resumeWalkRunning);
    // Half a second of events gives a leftover slice the chance to run, so the checks below would
    // see an extra question, a look-up or lines written back.
    pumpFor(std::chrono::milliseconds(500));

    EXPECT_EQ(DialogExpectations::shownMessages(),
              (std::vector<std::string>{kResumeQuestion, "Queue successfully cleared."}));
    EXPECT_EQ(requestCount(kEventName), 0u);
    EXPECT_THAT(window->tempStrAr, IsEmpty());
    EXPECT_THAT(window->eventIdArray, IsEmpty());
    EXPECT_THAT(openProgressWindows(), IsEmpty());
    EXPECT_THAT(queueLines(), IsEmpty());
}
