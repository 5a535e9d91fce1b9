// The second pass of the resume check: after the service has room, one job
// per queued collection, image category and built-in collection of an event,
// started at once and uploaded to the stand-in.

#include "framework/DialogAnswer.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Seams.h"
#include "framework/Text.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/ServicePaths.h"
#include "standin/FaultPlan.h"
#include "standin/ModelRecords.h"
#include "standin/RequestLog.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/HandOverProbe.h"
#include "support/Pump.h"
#include "support/ResumeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using framework::DialogAnswer;
using framework::MessageDialogButtonRole;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testsupport::DialogExpectations;
using testsupport::pumpUntil;

namespace {

constexpr const char* kEventName = "/gallery/event_handler/geteventname";
constexpr const char* kColName = "/gallery/event_handler/getcolname";
constexpr const char* kCatName = "/gallery/event_handler/getcatname";
constexpr const char* kAjax = "/gallery/photographer/ajax";

DialogAnswer yes()
{
    return DialogAnswer::press(MessageDialogButtonRole::Action);
}

std::vector<std::shared_ptr<CCFTPUpload>> jobs()
{
    return activeFTPUploadWindow ? activeFTPUploadWindow->groupCCFTPUpload
                                 : std::vector<std::shared_ptr<CCFTPUpload>>{};
}

std::vector<std::string> fileNames(const CCFTPUpload& job)
{
    std::vector<std::string> names;
    for (const auto& file : job.filesToUpload)
        names.push_back(file->Name());
    return names;
}

// Where the stand-in put each registered image: "name event collection category favourite".
std::vector<std::string> registered(standin::StandinServer& service)
{
    std::vector<std::string> out;
    for (const auto& r : service.model().registrations())
        out.push_back(r.fileName + " " + std::to_string(r.eventId) + " " + std::to_string(r.collectionId) + " "
                      + std::to_string(r.categoryId) + " " + (r.favourite ? "fav" : "-"));
    return out;
}

class ResumeJobsTest : public testsupport::ResumeFixture {
protected:
    // Holds the space check's reply back so that the test can change the
    // service between the two passes; runs `change` once the check is asked.
    void betweenThePasses(const std::function<void()>& change)
    {
        // The replies held here last longer, at this time scale, than a
        // request waits by default.
        for (const auto& control : activeUploadWindow->controls())
            if (const auto socket = std::dynamic_pointer_cast<framework::HTTPSocket>(control))
                socket->setTimeoutSeconds(3600);
        service().injectFault(kAjax, standin::Fault::delayed(std::chrono::milliseconds(1500)));
        ASSERT_TRUE(pumpUntil([&] { return requestCount(kAjax) == 1; }));
        change();
    }

    void waitForJobs(WindowUpload& window)
    {
        settle(window);
        ASSERT_TRUE(pumpUntil(
            [] {
                const auto all = jobs();
                return std::all_of(all.begin(), all.end(), [](const auto& job) { return job->jobFinished; });
            },
            std::chrono::seconds(60)))
            << "the resumed jobs did not finish";
    }
};

TEST_F(ResumeJobsTest, TrueBuildsAndStartsOneJobPerCollectionCategoryAndEventCollection)
{
    writeQueue({
        line(5, "collection_id", 12, makeImage("beach1.jpg")),
        line(5, "collection_id", 123, makeImage("dunes.jpg")),
        line(5, "collection_id", 12, makeImage("beach2.jpg")),
        line(12, "cat_id", 90, makeImage("party.jpg")),
        line(57, "collection_id", -1, makeImage("fav=57.jpg")),
        line(5, "collection_id", -2, makeImage("all.jpg")),
    });
    service().injectFault(kAjax, standin::Fault::withStatus(200, "  TRUE \n"));
    DialogExpectations::answer(yes());

    auto window = logIn();
    waitForJobs(*window);

    ASSERT_NE(activeFTPUploadWindow, nullptr);
    EXPECT_EQ(activeFTPUploadWindow->signature, window->signature);
    EXPECT_EQ(activeFTPUploadWindow->policy, window->policy);
    const auto all = jobs();
    ASSERT_EQ(all.size(), 5u);
    std::vector<std::string> described;
    for (const auto& job : all) {
        EXPECT_EQ(job->accountNo, kAccount);
        EXPECT_EQ(job->signature, window->signature);
        EXPECT_EQ(job->policy, window->policy);
        EXPECT_TRUE(job->isInitialized);
        described.push_back(std::to_string(job->eventId) + " " + job->eventName + " " + std::to_string(job->collectionId)
                            + " " + job->collectionName + " " + std::to_string(job->catId) + " " + job->categoryName
                            + (job->favSelected ? " fav: " : " : ") + framework::Join(fileNames(*job), ","));
    }
    // Replies arrive in any order across the four chains.
    EXPECT_THAT(described, UnorderedElementsAre("5 Wedding 12 Beach 0  : beach1.jpg,beach2.jpg",
                                                "5 Wedding 123 Sand-Dunes 0  : dunes.jpg",
                                                "12 Twelve 0  90 Party : party.jpg",
                                                "57 Fifty-seven 0 Favourites 0  fav: fav=57.jpg",
                                                "5 Wedding 0 All Images 0  : all.jpg"));
    EXPECT_THAT(registered(service()),
                UnorderedElementsAre("beach1.jpg 5 12 0 -", "beach2.jpg 5 12 0 -", "dunes.jpg 5 123 0 -",
                                     "party.jpg 12 0 90 -", "fav=57.jpg 57 0 0 fav", "all.jpg 5 0 0 -"));
    EXPECT_THAT(UploadQueueFile::lines(), IsEmpty());
    // Each chain ends after its last id.
    EXPECT_EQ(requestCount(kColName), 4u);
    EXPECT_EQ(requestCount(kCatName), 2u);
    EXPECT_EQ(requestCount(kEventName), 3u + 2u);
    EXPECT_EQ(window->tempColCounter + window->tempCatCounter + window->tempFavEventCounter
                  + window->tempAllEventCounter,
              0);
}

// Behind thousands of lines whose images are gone (and kept, answering No),
// every walk over the queue takes several slices and the chains' replies come in
// while one runs: each job still gets exactly its images, each chain asks
// about its ids once, in order.
TEST_F(ResumeJobsTest, ALongQueueWalkedInSlicesBuildsTheSameJobs)
{
    std::vector<std::string> queue;
    for (int i = 0; i < 5000; ++i)
        queue.push_back(line(5, "collection_id", 12, missingImage("gone" + std::to_string(i) + ".jpg")));
    const std::vector<std::string> gone = queue;
    for (const auto& each : {
             line(5, "collection_id", 12, makeImage("beach1.jpg")),
             line(5, "collection_id", 123, makeImage("dunes.jpg")),
             line(12, "cat_id", 90, makeImage("party.jpg")),
             line(57, "collection_id", -1, makeImage("fav=57.jpg")),
             line(5, "collection_id", -2, makeImage("all.jpg")),
         })
        queue.push_back(each);
    writeQueue(queue);
    service().injectFault(kAjax, standin::Fault::withStatus(200, "true"));
    DialogExpectations::answer({yes(), DialogAnswer::press(MessageDialogButtonRole::Alternate)});

    auto window = logIn();
    waitForJobs(*window);

    std::vector<std::string> described;
    for (const auto& job : jobs())
        described.push_back(std::to_string(job->eventId) + " " + std::to_string(job->collectionId) + " "
                            + std::to_string(job->catId) + (job->favSelected ? " fav: " : " : ")
                            + framework::Join(fileNames(*job), ","));
    EXPECT_THAT(described, UnorderedElementsAre("5 12 0 : beach1.jpg", "5 123 0 : dunes.jpg", "12 0 90 : party.jpg",
                                                "57 0 0 fav: fav=57.jpg", "5 0 0 : all.jpg"));
    EXPECT_THAT(registered(service()),
                UnorderedElementsAre("beach1.jpg 5 12 0 -", "dunes.jpg 5 123 0 -", "party.jpg 12 0 90 -",
                                     "fav=57.jpg 57 0 0 fav", "all.jpg 5 0 0 -"));
    // Events in walk order, then those of the two built-in collections'
    // chains, which run side by side; each chain of collections and of
    // categories asks in walk order, in both passes.
    const auto events = askedIds(kEventName);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(events.begin(), events.begin() + 3), ElementsAre("5", "57", "12"));
    EXPECT_THAT(std::vector<std::string>(events.begin() + 3, events.end()), UnorderedElementsAre("57", "5"));
    EXPECT_THAT(askedIds(kColName), ElementsAre("123", "12", "123", "12"));
    EXPECT_THAT(askedIds(kCatName), ElementsAre("90", "90"));
    // A finished job's last removal may still be on its way to the disk.
    EXPECT_EQ(UploadQueueFile::lines(), gone);
}

TEST_F(ResumeJobsTest, AGoneReplyDropsItsLinesAndEndsItsChain)
{
    const std::vector<std::string> queue = {
        line(5, "collection_id", 12, makeImage("beach.jpg")),
        line(12, "collection_id", 40, makeImage("forty.jpg")),
        line(5, "collection_id", 123, makeImage("dunes.jpg")),
        line(1, "collection_id", -1, makeImage("one.jpg")),
        line(57, "collection_id", -1, makeImage("57.jpg")),
        line(5, "collection_id", -1, makeImage("5.jpg")),
    };
    writeQueue(queue);
    DialogExpectations::answer(yes());
    auto window = logIn();
    // Looked up in walk order: events [5, 57, 1, 12], collections [123, 40, 12], Favourites events [5, 57, 1].
    betweenThePasses([&] {
        service().model().removeCollection(40);
        service().model().removeEvent(57);
    });
    waitForJobs(*window);

    std::vector<std::string> built;
    for (const auto& job : jobs())
        built.push_back(framework::Join(fileNames(*job), ","));
    EXPECT_THAT(built, UnorderedElementsAre("dunes.jpg", "5.jpg"));
    // The lines of what vanished went; those after the end of each chain stay for the next login.
    EXPECT_THAT(UploadQueueFile::lines(), ElementsAre(queue[0], queue[3]));
    EXPECT_THAT(askedIds(kColName), ElementsAre("123", "40", "12", "123", "40"));
    EXPECT_THAT(askedIds(kEventName), ElementsAre("5", "57", "1", "12", "5", "57"));
}

// The job building reads the ids from the replies: a gone reply drops the
// lines of the id it names, and an event job goes to the event the reply
// names, with that event's lines.
TEST_F(ResumeJobsTest, RepliesThatNameAnotherIdAreTakenAtTheirWord)
{
    const std::vector<std::string> queue = {
        line(5, "collection_id", 12, makeImage("beach.jpg")),
        line(12, "collection_id", 40, makeImage("forty.jpg")),
        line(5, "collection_id", -1, makeImage("fav5.jpg")),
        line(57, "collection_id", -1, makeImage("fav57.jpg")),
    };
    writeQueue(queue);
    DialogExpectations::answer(yes());
    auto window = logIn();
    // Asked first: collection 40, and event 57 for the "Favourites" lines.
    betweenThePasses([&] {
        service().injectFault(kColName, standin::Fault::withStatus(200, "Error-Collection no longer exists-12"));
        service().injectFault(kEventName, standin::Fault::withStatus(200, "Wedding-5"));
    });
    waitForJobs(*window);

    EXPECT_THAT(askedIds(kColName), ElementsAre("40", "12", "40"));
    ASSERT_FALSE(jobs().empty());
    const auto& first = *jobs().front();
    EXPECT_EQ(first.eventId, 5);
    EXPECT_EQ(first.eventName, "Wedding");
    EXPECT_TRUE(first.favSelected);
    EXPECT_THAT(fileNames(first), ElementsAre("fav5.jpg"));
    for (const auto& job : jobs())
        EXPECT_EQ(job->collectionId, 0) << "the collection chain built nothing";
    // Collection 12's line went with the gone reply; 40's stays for the next login.
    EXPECT_THAT(UploadQueueFile::lines(), ElementsAre(queue[1], queue[3]));
}

// A job built after the uploads window was closed opens a new one, which
// takes the main window's signature and policy.
TEST_F(ResumeJobsTest, AJobAfterTheUploadsWindowClosedOpensANewOneWithTheSignature)
{
    writeQueue({
        line(5, "collection_id", 12, makeImage("beach.jpg")),
        line(5, "collection_id", 123, makeImage("dunes.jpg")),
    });
    DialogExpectations::answer(yes());
    auto window = logIn();
    betweenThePasses([&] {
        service().injectFault(kColName, standin::Fault::delayed(std::chrono::milliseconds(0)));
        service().injectFault(kColName, standin::Fault::delayed(std::chrono::milliseconds(1500)));
    });
    ASSERT_TRUE(pumpUntil([] { return jobs().size() == 1; }, std::chrono::seconds(30)));
    const auto first = activeFTPUploadWindow;
    DialogExpectations::answer(yes());
    ASSERT_TRUE(first->Close());
    ASSERT_FALSE(activeFTPUploadWindow);

    waitForJobs(*window);
    ASSERT_TRUE(activeFTPUploadWindow);
    EXPECT_NE(activeFTPUploadWindow, first);
    EXPECT_FALSE(window->signature.empty());
    EXPECT_EQ(activeFTPUploadWindow->signature, window->signature);
    EXPECT_EQ(activeFTPUploadWindow->policy, window->policy);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_THAT(fileNames(*jobs().front()), ElementsAre("beach.jpg"));
}

TEST_F(ResumeJobsTest, RepliesThatNameNothingUsableBuildNoJob)
{
    const std::string beach = line(5, "collection_id", 12, makeImage("beach.jpg"));
    const std::string dunes = line(5, "collection_id", 123, makeImage("dunes.jpg"));
    const std::string forty = line(12, "collection_id", 40, makeImage("forty.jpg"));
    const std::string ceremony = line(5, "cat_id", 9, makeImage("ceremony.jpg"));
    writeQueue({beach, dunes, forty, ceremony});
    DialogExpectations::answer(yes());
    auto window = logIn();
    // Collections in walk order: 40, 123, 12.
    betweenThePasses([&] {
        service().injectFault(kColName, standin::Fault::withStatus(200, "Forty-40"));
        service().injectFault(kColName, standin::Fault::withStatus(200, " \r\n "));
        service().injectFault(kCatName, standin::Fault::withStatus(200, "Internal Error: try later"));
    });
    waitForJobs(*window);

    // A short reply moves the chain on; a failure ends it and changes nothing.
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0]->collectionId, 12);
    EXPECT_THAT(askedIds(kColName), ElementsAre("40", "123", "12", "40", "123", "12"));
    EXPECT_THAT(askedIds(kCatName), ElementsAre("9", "9"));
    EXPECT_THAT(UploadQueueFile::lines(), ElementsAre(dunes, forty, ceremony));
}

TEST_F(ResumeJobsTest, ARunningJobRemovingItsLinesIsNotUndoneByTheResumesRewrite)
{
    const std::string beach1 = line(5, "collection_id", 12, makeImage("beach1.jpg"));
    const std::string beach2 = line(5, "collection_id", 12, makeImage("beach2.jpg"));
    const std::string fav = line(57, "collection_id", -1, makeImage("57.jpg"));
    writeQueue({beach1, beach2, fav});
    DialogExpectations::answer(yes());
    auto window = logIn();
    betweenThePasses([&] {
        service().model().removeEvent(57);
        service().injectFault(kEventName, standin::Fault::delayed(std::chrono::milliseconds(3000)));
    });

    // The collection's job registers its images while the event's look-up waits.
    ASSERT_TRUE(pumpUntil([] { return jobs().size() == 1 && jobs()[0]->jobFinished; }, std::chrono::seconds(30)));
    EXPECT_THAT(UploadQueueFile::lines(), ElementsAre(fav));
    ASSERT_TRUE(window->HTTPSocketEventFavName->isBusy());
    settle(*window);

    EXPECT_THAT(UploadQueueFile::lines(), IsEmpty());
    EXPECT_EQ(jobs().size(), 1u);
}

// Laying a resumed job's row out runs other events; a job that completes
// then starts the window's first waiting job, which is the resumed one.
TEST_F(ResumeJobsTest, AJobCompletingWhileAResumedRowIsLaidOutDoesNotStartItTwice)
{
    // The probe holds the interface thread until the resumed job's names
    // reach the service, which a loaded machine may take a few seconds to
    // connect for: the job's time-outs (6 s here) outlast that.
    framework::Seams::instance().timeScale = 0.05;
    writeQueue({
        line(5, "collection_id", 12, makeImage("beach1.jpg")),
        line(5, "collection_id", 12, makeImage("beach2.jpg")),
        line(5, "collection_id", 12, makeImage("beach3.jpg")),
        line(5, "collection_id", 12, makeImage("beach4.jpg")),
    });
    DialogExpectations::answer(yes());
    auto window = logIn();
    std::shared_ptr<CCFTPUpload> finishing;
    betweenThePasses([&] { finishing = testsupport::listIdleStartedJob(); });
    // The new job's channels have asked for their first unique names.
    testsupport::HandOverProbe probe(finishing,
                                     [this] { return requestCount(standin::paths::kGetUniqueFileName) >= 3; });
    waitForJobs(*window);

    ASSERT_TRUE(probe.fired());
    testsupport::pumpFor(std::chrono::milliseconds(300));
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_TRUE(finishing->jobFinished);
    EXPECT_THAT(registered(service()), UnorderedElementsAre("beach1.jpg 5 12 0 -", "beach2.jpg 5 12 0 -",
                                                            "beach3.jpg 5 12 0 -", "beach4.jpg 5 12 0 -"));
    EXPECT_EQ(requestCount(standin::paths::kGetUniqueFileName), 4u);
    EXPECT_THAT(UploadQueueFile::lines(), IsEmpty());
}

// Names may hold "-" and any word, "Error" among them: a reply that names the
// ids asked about is a found reply; a failure of the service still ends the chain.
TEST_F(ResumeJobsTest, NamesHoldingErrorAreResumedAndAFailureStillEndsTheChain)
{
    const std::string dunes = line(5, "collection_id", 123, makeImage("dunes.jpg"));
    writeQueue({
        dunes,
        line(5, "collection_id", 12, makeImage("beach.jpg")),
        line(57, "collection_id", -1, makeImage("fav.jpg")),
        line(12, "cat_id", 90, makeImage("party.jpg")),
    });
    DialogExpectations::answer(yes());
    auto window = logIn();
    // Collections in walk order: 12, then 123.
    betweenThePasses([&] {
        service().injectFault(kColName, standin::Fault::withStatus(200, " Terror Shots-12-Error-Prone Wedding-5\n"));
        // Names the id asked about nowhere: the service's own failure.
        service().injectFault(kColName, standin::Fault::withStatus(200, "Database Error-7-try-9"));
        service().injectFault(kEventName, standin::Fault::withStatus(200, "Mirror-Lake ERROR-57"));
        service().injectFault(kCatName, standin::Fault::withStatus(200, "Party-90-Error 500-12"));
    });
    waitForJobs(*window);

    std::vector<std::string> described;
    for (const auto& job : jobs())
        described.push_back(std::to_string(job->eventId) + " " + job->eventName + " " + std::to_string(job->collectionId)
                            + " " + job->collectionName + " " + std::to_string(job->catId) + " " + job->categoryName);
    EXPECT_THAT(described, UnorderedElementsAre("5 Error-Prone Wedding 12 Terror Shots 0 ",
                                                "57 Mirror-Lake ERROR 0 Favourites 0 ",
                                                "12 Error 500 0  90 Party"));
    EXPECT_THAT(registered(service()),
                UnorderedElementsAre("beach.jpg 5 12 0 -", "fav.jpg 57 0 0 fav", "party.jpg 12 0 90 -"));
    // The collections' chain ended at the failure; its line waits for the next login.
    EXPECT_THAT(UploadQueueFile::lines(), ElementsAre(dunes));
}

// Resumed jobs post at once, and a post without the login's policy and
// signature is refused image after image: they start once the main window
// holds the pair, asked for once more when the login's request brought none.
TEST_F(ResumeJobsTest, ResumedJobsPostOnlyWithThePolicyAndSignature)
{
    const std::string signaturePath(standin::paths::kGetSignature);
    const std::string noPermission =
        "The upload permission from Venmarch Plinthway has not arrived, so the incomplete jobs were not resumed. The "
        "images in the upload queue stay there for the next login.";
    struct Case {
        const char* name;
        // The login's request is still on its way when the check asks for
        // room; else it has been answered without a pair.
        bool loginRequestOut;
        // Requests for the pair the service fails after the login's.
        int failedAsks;
        std::size_t signatureRequests;
        bool resumed;
    };
    const Case cases[] = {
        {"the login's request still on its way", true, 0, 1, true},
        {"the login's request answered without a pair", false, 0, 2, true},
        {"no pair comes", false, 1, 2, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        resetModel();
        service().faults().clear();
        DialogExpectations::clearShown();
        const std::vector<std::string> queue = {
            line(5, "collection_id", 12, makeImage("beach" + std::to_string(run) + ".jpg")),
            line(57, "collection_id", -1, makeImage("fav" + std::to_string(run) + ".jpg")),
            line(12, "cat_id", 90, makeImage("party" + std::to_string(run) + ".jpg")),
        };
        writeQueue(queue);
        auto window = loggedInWindow();
        service().requestLog().clear();
        // The replies held here last longer, at this time scale, than a
        // request waits by default.
        window->HTTPSocketSignature->setTimeoutSeconds(3600);
        window->policy.clear();
        window->signature.clear();
        if (c.loginRequestOut)
            service().injectFault(signaturePath, standin::Fault::held());
        else
            service().injectFault(signaturePath, standin::Fault::withStatus(500, "Internal Server Error"),
                                  1 + c.failedAsks);
        // The request a login sends.
        window->HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));
        if (!c.loginRequestOut) {
            ASSERT_TRUE(pumpUntil([&] { return !window->HTTPSocketSignature->isBusy(); }));
        }
        DialogExpectations::answer(yes());
        if (!c.resumed)
            DialogExpectations::answer(DialogAnswer::ok());

        detect(*window);
        ASSERT_TRUE(pumpUntil([&] {
            const auto checks = requestsFor(kAjax);
            return !checks.empty() && checks.back().status != 0 && !window->spaceTestResume->isBusy();
        }));
        if (c.loginRequestOut) {
            ASSERT_TRUE(window->HTTPSocketSignature->isBusy()) << "the pair came before the check asked for room";
            // The login's request, held by the service until now, is answered.
            ASSERT_TRUE(pumpUntil([&] { return requestCount(signaturePath) == 1; }));
            service().releaseHeld();
        }
        ASSERT_TRUE(pumpUntil([&] { return !window->HTTPSocketSignature->isBusy(); }));
        waitForJobs(*window);

        std::size_t refused = 0;
        std::size_t posts = 0;
        for (const auto& request : requestsFor(standin::paths::kStorage)) {
            if (request.method != "POST")
                continue;
            ++posts;
            refused += request.status != 204 ? 1 : 0;
        }
        EXPECT_EQ(refused, 0u);
        EXPECT_EQ(requestCount(signaturePath), c.signatureRequests);
        if (c.resumed) {
            EXPECT_EQ(posts, 3u);
            EXPECT_EQ(registered(service()).size(), 3u);
            // A finished job's last removal may still be on its way to the disk.
            EXPECT_THAT(UploadQueueFile::lines(), IsEmpty());
            EXPECT_EQ(DialogExpectations::shown().size(), 1u);
        } else {
            EXPECT_EQ(posts, 0u);
            EXPECT_EQ(DialogExpectations::shownMessages().back(), noPermission);
            EXPECT_EQ(queueLines(), queue);
            EXPECT_TRUE(jobs().empty());
        }
        if (activeFTPUploadWindow)
            activeFTPUploadWindow->Close();
    }
}

} // namespace
