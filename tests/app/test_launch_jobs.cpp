// The whole road of a new upload against the stand-in: the service's "true"
// opens the uploads window, the job for the photographer's choice uploads
// every image, and the folder-name mode makes one image category and one job
// per folder, run one after another.

#include "support/DialogExpectations.h"
#include "support/HandOverProbe.h"
#include "support/LaunchFixture.h"
#include "support/WriterHold.h"

#include "framework/DialogAnswer.h"
#include "framework/Text.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/ScrollBar.h"
#include "framework/SmoothResizePack.h"
#include "framework/TextField.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/LaunchForMainWindow.h"
#include "mainwindow/WindowUpload.h"
#include "common/CanvasRadioButton.h"
#include "common/OpenWindows.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

using testsupport::DialogExpectations;

namespace {

constexpr auto kUploadDeadline = std::chrono::seconds(90);

std::vector<std::string> paths(const std::vector<std::shared_ptr<framework::FolderItem>>& files)
{
    std::vector<std::string> out;
    for (const auto& file : files)
        out.push_back(file ? file->AbsolutePath() : "<nil>");
    return out;
}

class Launch : public testsupport::LaunchFixture {
protected:
    bool registered(std::size_t count) { return service().model().registrations().size() >= count; }

    // Whether none of the job's requests is under way. A channel is busy
    // from the moment it has a request to send until its answer is handled,
    // and the stand-in logs a request before answering, so once this holds
    // the log has every request the job sent, however slowly the machine ran
    // them.
    static bool nothingUnderWay(const CCFTPUpload& job)
    {
        for (int k = 0; k < CCFTPUpload::kChannels; ++k)
            if (job.channel(k).busy)
                return false;
        const auto& signature = job.HTTPSocketSignature();
        const auto& debugSignature = job.HTTPSocketDebugSignature();
        return !(signature && signature->isBusy()) && !(debugSignature && debugSignature->isBusy());
    }

    // Launches five images while the test holds the queue's writer, until
    // each channel has the unique name of its first image; its post waits,
    // and the queue file holds none of the job's lines.
    std::vector<std::string> launchWhileTheWriterIsHeld(const std::string& prefix = "held")
    {
        chooseEvent("A & B");
        chooseCategory("Select an image category");
        std::vector<std::string> images;
        for (int i = 0; i < 5; ++i)
            images.push_back(makeFile(prefix + std::to_string(i) + ".jpg", 2000));
        const std::size_t stored = service().objects().count();
        const std::size_t names = requestCount(standin::paths::kGetUniqueFileName);
        const std::vector<std::string> queued = queueLines();
        EXPECT_TRUE(drop(images));
        pressUpload();
        EXPECT_TRUE(waitFor([&] { return requestCount(standin::paths::kGetUniqueFileName) == names + 3; },
                            kUploadDeadline));
        // The names' answers handled, a post that did not wait would be out.
        EXPECT_TRUE(waitFor([&] { return !jobs().empty() && nothingUnderWay(*jobs().back()); }));
        EXPECT_EQ(requestCount(standin::paths::kGetUniqueFileName), names + 3);
        EXPECT_EQ(service().objects().count(), stored);
        EXPECT_EQ(requestCount(standin::paths::kNewUpload), 0u);
        EXPECT_EQ(queueLines(), queued);
        return images;
    }

    // Waits until the uploads window has finished its resize to the launch's size.
    void expectLaunchSize()
    {
        ASSERT_TRUE(activeFTPUploadWindow);
        const auto uploads = activeFTPUploadWindow;
        EXPECT_TRUE(waitFor([&] {
            return !framework::SmoothResizeRunning(*uploads) && uploads->Width() == 320 && uploads->Height() == 96;
        })) << uploads->Width() << "x" << uploads->Height();
        EXPECT_FALSE(uploads->ScrollBarUploads->Visible());
    }

    // Every image of the job reached storage and was registered as chosen.
    void expectUploaded(const std::vector<std::string>& images, int eventId, int collectionId, int categoryId,
                        bool favourite)
    {
        const auto registrations = service().model().registrations();
        for (const auto& image : images) {
            const std::string name = framework::FolderItem(image).Name();
            const auto found = std::find_if(registrations.begin(), registrations.end(),
                                            [&](const standin::Registration& r) { return r.fileName == name; });
            ASSERT_NE(found, registrations.end()) << name << " among " << [&] {
                std::string all;
                for (const auto& r : registrations)
                    all += r.fileName + " ";
                return all;
            }();
            EXPECT_EQ(found->eventId, eventId) << name;
            EXPECT_EQ(found->collectionId, collectionId) << name;
            EXPECT_EQ(found->categoryId, categoryId) << name;
            EXPECT_EQ(found->favourite, favourite) << name;
            const auto stored = service().objects().find(found->objectKey);
            ASSERT_TRUE(stored) << found->objectKey;
            EXPECT_EQ(stored->size, std::filesystem::file_size(image)) << name;
        }
    }
};

TEST_F(Launch, TrueOpensTheUploadsWindowAndEachChoiceUploadsEveryImage)
{
    struct Case {
        const char* name;
        const char* collection;
        const char* category;
        bool favourite;
        int collectionId;
        int categoryId;
    };
    const std::vector<Case> cases = {
        {"plain", "All Images", "Select an image category", false, 0, 0},
        {"Favourites with a category", "Favourites", "Ceremony", true, 0, kCeremony},
        {"collection and category", "Portraits", "Ceremony", false, kPortraits, kCeremony},
    };
    std::size_t uploaded = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(i);
        const auto folder = makeFolder("Set" + tag);
        const std::vector<std::string> images = {
            makeFile("Set" + tag + "/a" + tag + ".jpg", 3000), makeFile("Set" + tag + "/b" + tag + ".TIF", 5000),
            makeFile("Set" + tag + "/c" + tag + ".jpeg", 700), makeFile("d" + tag + ".tiff", 1200)};
        chooseEvent("A & B");
        chooseCollection(c.collection);
        chooseCategory(c.category);
        ASSERT_TRUE(drop({folder, images[3]}));

        pressUpload();
        ASSERT_TRUE(waitFor([&] { return jobs().size() == i + 1; }));
        expectLaunchSize();
        // One uploads window for every launch.
        const auto windows = framework::Window::openWindows();
        EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                                [](const auto& w) { return std::dynamic_pointer_cast<WindowFTPUpload>(w) != nullptr; }),
                  1);

        const auto job = jobs().back();
        EXPECT_EQ(job->eventId, kEventAB);
        EXPECT_EQ(job->eventName, "A & B");
        EXPECT_EQ(job->collectionId, c.collectionId);
        EXPECT_EQ(job->catId, c.categoryId);
        EXPECT_EQ(job->favSelected, c.favourite);
        EXPECT_FALSE(job->buildCatsFromFolders);
        EXPECT_EQ(job->collectionName, c.collection);
        EXPECT_EQ(job->categoryName, c.categoryId > 0 ? "Ceremony" : "");
        EXPECT_EQ(paths(job->filesToUpload), images);
        EXPECT_TRUE(job->isInitialized);
        // The choice starts again, with an empty list.
        EXPECT_EQ(window().PopupMenuEvents->ListIndex(), 0);
        EXPECT_EQ(window().ListBoxPath->ListCount(), 0);

        uploaded += images.size();
        ASSERT_TRUE(waitFor([&] { return registered(uploaded); }, kUploadDeadline));
        expectUploaded(images, kEventAB, c.collectionId, c.categoryId, c.favourite);
    }
    EXPECT_TRUE(waitFor([&] { return queueLines().empty() && jobsFinished(); }));
    EXPECT_EQ(service().objects().count(), uploaded);
}

TEST_F(Launch, TwoPressesBeforeTheAnswerLaunchOneJob)
{
    chooseEvent("A & B");
    chooseCategory("Select an image category");
    ASSERT_TRUE(drop({makeFile("one.jpg", 2000), makeFile("two.jpg", 2000)}));
    service().injectFault(std::string(standin::paths::kPhotographerAjax),
                         standin::Fault::delayed(std::chrono::milliseconds(300)));

    pressUpload();
    ASSERT_TRUE(waitFor([&] { return spaceRequests().size() == 1; }));
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return registered(2); }, kUploadDeadline));
    ASSERT_TRUE(waitFor([&] {
        const auto requests = spaceRequests();
        return requests.size() == 2 && requests[0].status != 0;
    }));
    waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(jobs().size(), 1u);
    EXPECT_EQ(service().model().registrations().size(), 2u);
    EXPECT_TRUE(waitFor([&] { return jobsFinished(); }));
}

// The path up to a dropped item is the user's to name, links and all; below
// the item no link is followed when its images are sent, so a dropped folder
// that became a link after the scan leads nowhere, and its image stays queued.
TEST_F(Launch, LinksAboveADroppedItemAreTheUsersAndBelowItNoneIsFollowed)
{
    namespace fs = std::filesystem;
    const auto real = makeFolder("real");
    const std::vector<std::string> throughLink = {"Shoot/a.jpg", "Shoot/sub/b.jpg", "c.jpg"};
    for (const auto& name : throughLink)
        makeFile("real/" + name, 2000);
    const std::string linked = (desktop() / "Linked").string();
    fs::create_directory_symlink(real, linked);
    const auto swapped = makeFolder("Swapped");
    makeFile("Swapped/d.jpg", 1500);
    makeFile("Private/d.jpg", 1700);
    chooseEvent("A & B");
    chooseCategory("Select an image category");
    ASSERT_TRUE(drop({linked + "/Shoot", linked + "/c.jpg", swapped}));
    service().injectFault(std::string(standin::paths::kPhotographerAjax),
                          standin::Fault::delayed(std::chrono::milliseconds(500)));

    pressUpload();
    ASSERT_TRUE(waitFor([&] { return spaceRequests().size() == 1; }));
    fs::rename(swapped, swapped + "-scanned");
    fs::create_directory_symlink(desktop() / "Private", swapped);
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 1; }));
    const auto job = jobs().front();
    ASSERT_TRUE(waitFor([&] { return job->jobFinished; }, kUploadDeadline));
    EXPECT_EQ(job->unreadableImages(), 1);
    std::vector<std::string> uploaded;
    for (const auto& name : throughLink)
        uploaded.push_back(linked + "/" + name);
    expectUploaded(uploaded, kEventAB, 0, 0, false);
    EXPECT_EQ(service().model().registrations().size(), 3u);
    EXPECT_EQ(queueLines(), std::vector<std::string>{job->queueLineFor(swapped + "/d.jpg")});

    // Folders reached through a link make their jobs in the folder-name mode too.
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    makeFile("real/Vows/v1.jpg", 1200);
    makeFile("real/Vows/v2.jpg", 1300);
    ASSERT_TRUE(drop({linked + "/Vows"}));
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return registered(5); }, kUploadDeadline));
    EXPECT_TRUE(waitFor([&] { return jobsFinished(); }));
    EXPECT_EQ(jobs().back()->unreadableImages(), 0);
}

// Laying the new job's row out runs other events; a job that completes then
// starts the window's first waiting job, which is the new one.
TEST_F(Launch, AJobCompletingWhileTheNewRowIsLaidOutDoesNotStartItTwice)
{
    const auto finishing = testsupport::listIdleStartedJob();
    // The new job's channels have asked for their first unique names.
    testsupport::HandOverProbe probe(finishing,
                                     [this] { return requestCount(standin::paths::kGetUniqueFileName) >= 3; });
    chooseEvent("A & B");
    chooseCategory("Select an image category");
    const std::vector<std::string> images = {makeFile("one.jpg", 2000), makeFile("two.jpg", 2000),
                                             makeFile("three.jpg", 2000), makeFile("four.jpg", 2000)};
    ASSERT_TRUE(drop(images));

    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobsFinished() && jobs().size() == 2; }, kUploadDeadline));
    ASSERT_TRUE(probe.fired());
    waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(finishing->jobFinished);
    EXPECT_EQ(service().model().registrations().size(), images.size());
    EXPECT_EQ(service().objects().count(), images.size());
    EXPECT_EQ(requestCount(standin::paths::kGetUniqueFileName), images.size());
    // (once the writer has written the last removals)
    EXPECT_TRUE(UploadQueueFile::lines().empty());
}

// The same, with the new job getting on meanwhile until an image of it is
// registered and its line out of the queue: the hand-over's own start finds
// the job started and leaves it, so that no line of it comes back.
TEST_F(Launch, AJobStartedAndUnderWayWhileItsRowIsLaidOutIsNotStartedAgain)
{
    const auto finishing = testsupport::listIdleStartedJob();
    testsupport::HandOverProbe probe(
        finishing,
        [this] {
            const auto all = jobs();
            return all.size() == 2 && all.back()->counter3 >= 1 && !all.back()->updatingFile;
        },
        true);
    chooseEvent("A & B");
    chooseCategory("Select an image category");
    const std::vector<std::string> images = {makeFile("one.jpg", 2000), makeFile("two.jpg", 2000),
                                             makeFile("three.jpg", 2000), makeFile("four.jpg", 2000)};
    ASSERT_TRUE(drop(images));

    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobsFinished() && jobs().size() == 2; }, kUploadDeadline));
    ASSERT_TRUE(probe.fired());
    EXPECT_TRUE(finishing->jobFinished);
    EXPECT_TRUE(queueLines().empty()) << "a registered image's line came back";
    EXPECT_EQ(service().model().registrations().size(), images.size());
    EXPECT_EQ(service().objects().count(), images.size());
    EXPECT_EQ(requestCount(standin::paths::kGetUniqueFileName), images.size());
}

// A new job's channels start while its lines are still on their way to the
// queue file, and none of its images reaches the storage before they are in
// it: a crash meanwhile leaves no image stored or registered and unqueued.
TEST_F(Launch, TheChannelsStartAtOnceAndPostNothingBeforeTheJobsLinesAreQueued)
{
    std::filesystem::create_directories(queueFile().parent_path());
    testsupport::WriterHold hold(queueFile().parent_path(), std::chrono::seconds(10));
    const auto images = launchWhileTheWriterIsHeld();
    EXPECT_TRUE(hold.holding()) << "the launch waited for the queue's writer";
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_TRUE(jobs()[0]->isInitialized);

    hold.release();
    ASSERT_TRUE(waitFor([&] { return registered(images.size()) && jobsFinished(); }, kUploadDeadline));
    EXPECT_EQ(service().model().registrations().size(), images.size());
    EXPECT_EQ(service().objects().count(), images.size());
    EXPECT_TRUE(UploadQueueFile::lines().empty());
}

// Whatever abandons a channel's requests drops the post that waits for the
// job's lines: a cancel sends none and leaves every image queued; a restart
// asks for each image's once more, and each goes out once.
TEST_F(Launch, ACancelOrARestartDropsThePostsThatWaitForTheJobsLines)
{
    std::filesystem::create_directories(queueFile().parent_path());
    {
        SCOPED_TRACE("cancel");
        // Held for as long as a loaded machine may take to launch: a hold
        // that ran out would let the posts go before the cancel.
        testsupport::WriterHold hold(queueFile().parent_path(), kUploadDeadline);
        const auto images = launchWhileTheWriterIsHeld("cancelled");
        const auto job = jobs().at(0);
        DialogExpectations::answer(framework::DialogAnswer::yes());
        job->CanvasCancel_MouseDown(5, 5);
        EXPECT_TRUE(job->isCancelled());
        EXPECT_TRUE(hold.holding());
        hold.release();
        // Once the job's lines are written, what waited for them has run.
        ASSERT_TRUE(waitFor([&] { return !job->doingFileChanges; }));
        ASSERT_TRUE(waitFor([&] { return nothingUnderWay(*job); }));
        EXPECT_EQ(requestCount(standin::paths::kStorage), 0u);
        EXPECT_EQ(requestCount(standin::paths::kNewUpload), 0u);
        EXPECT_EQ(UploadQueueFile::lines().size(), images.size());
    }
    const std::size_t queuedBefore = UploadQueueFile::lines().size();
    {
        SCOPED_TRACE("restart");
        testsupport::WriterHold hold(queueFile().parent_path(), kUploadDeadline);
        const auto images = launchWhileTheWriterIsHeld("restarted");
        const auto job = jobs().back();
        job->ResumeUpload();
        // The names asked again are answered, and the posts wait once more.
        ASSERT_TRUE(waitFor([&] { return nothingUnderWay(*job); }));
        EXPECT_TRUE(hold.holding());
        EXPECT_EQ(requestCount(standin::paths::kStorage), 0u);
        EXPECT_EQ(requestCount(standin::paths::kNewUpload), 0u);
        hold.release();
        ASSERT_TRUE(waitFor([&] { return registered(images.size()) && job->jobFinished; }, kUploadDeadline));
        ASSERT_TRUE(waitFor([&] { return nothingUnderWay(*job); }));
        EXPECT_EQ(requestCount(standin::paths::kStorage), images.size());
        EXPECT_EQ(requestCount(standin::paths::kNewUpload), images.size());
        EXPECT_EQ(UploadQueueFile::lines().size(), queuedBefore);
    }
}

TEST_F(Launch, FolderNamesMakeOneCategoryAndOneJobPerFolderRunOneAfterAnother)
{
    const auto a = makeFolder("Ceremony & Vows");
    const std::vector<std::string> aImages = {makeFile("Ceremony & Vows/a1.jpg", 4000),
                                              makeFile("Ceremony & Vows/a2.jpg", 4000)};
    makeFile("Ceremony & Vows/.DS_Store", 100);
    makeFile("Ceremony & Vows/Thumbs.db", 100);
    const auto b = makeFolder("Reception");
    const std::vector<std::string> bImages = {makeFile("Reception/b1.tif", 3000)};
    const auto c = makeFolder("Dance");
    const std::vector<std::string> cImages = {makeFile("Dance/c1.jpg", 2000), makeFile("Dance/c2.jpeg", 2000),
                                              makeFile("Dance/c3.tiff", 2000), makeFile("Dance/c4.jpg", 2000)};
    const auto empty = makeFolder("Empty");
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    ASSERT_TRUE(drop({a, b, a, empty, c}));

    pressUpload();
    // The event chosen when Upload was pressed holds every new category,
    // whatever is chosen while the chain runs.
    window().PopupMenuEvents->setListIndex(2);

    ASSERT_TRUE(waitFor([&] { return categoryRequests().size() == 4 && jobs().size() == 3; }, kUploadDeadline));
    const auto requests = categoryRequests();
    std::vector<standin::NamedValues> queries;
    for (const auto& request : requests)
        queries.push_back(request.query);
    const std::string event = std::to_string(kEventAB);
    EXPECT_EQ(queries, (std::vector<standin::NamedValues>{{{"col_name", "Ceremony & Vows"}, {"event_id", event}},
                                                          {{"col_name", "Reception"}, {"event_id", event}},
                                                          {{"col_name", "Empty"}, {"event_id", event}},
                                                          {{"col_name", "Dance"}, {"event_id", event}}}));

    const auto categories = service().model().categoriesOf(kEventAB);
    std::map<std::string, int> ids;
    for (const auto& category : categories)
        ids[category.name] = category.id;
    ASSERT_EQ(ids.size(), 6u);  // "Ceremony", "Party" and the four folders

    const auto queued = jobs();
    ASSERT_EQ(queued.size(), 3u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Ceremony & Vows", aImages}, {"Reception", bImages}, {"Dance", cImages}};
    for (std::size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(queued[i]->categoryName, expected[i].first);
        EXPECT_EQ(queued[i]->catId, ids[expected[i].first]);
        EXPECT_EQ(queued[i]->eventId, kEventAB);
        EXPECT_EQ(queued[i]->collectionId, 0);
        EXPECT_TRUE(queued[i]->buildCatsFromFolders);
        EXPECT_EQ(paths(queued[i]->filesToUpload), expected[i].second);
    }
    EXPECT_EQ(window().finalCatId, ids["Dance"]);
    EXPECT_TRUE(activeFTPUploadWindow->ScrollBarUploads->Enabled());

    // The jobs run one after another, in row order: no image of a folder is
    // registered between two of another.
    ASSERT_TRUE(waitFor(
        [&] {
            EXPECT_FALSE(queued[2]->isInitialized && !queued[1]->isInitialized);
            return registered(7);
        },
        kUploadDeadline));
    std::vector<std::string> order;
    for (const auto& r : service().model().registrations()) {
        const std::string folder = r.fileName.substr(0, 1);
        if (order.empty() || order.back() != folder)
            order.push_back(folder);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    expectUploaded(aImages, kEventAB, 0, ids["Ceremony & Vows"], false);
    expectUploaded(bImages, kEventAB, 0, ids["Reception"], false);
    expectUploaded(cImages, kEventAB, 0, ids["Dance"], false);
    EXPECT_TRUE(waitFor([&] { return queueLines().empty() && jobsFinished(); }));
    EXPECT_EQ(window().PopupMenuEvents->ListIndex(), 0);
    EXPECT_EQ(window().ListBoxPath->ListCount(), 0);
}

TEST_F(Launch, ARunningJobKeepsItsModeWhenTheWindowTurnsToFolderNames)
{
    chooseEvent("A & B");
    chooseCollection("Portraits");
    chooseCategory("Ceremony");
    std::vector<std::string> images;
    for (int i = 0; i < 9; ++i)
        images.push_back(makeFile("run" + std::to_string(i) + ".jpg", 3000));
    ASSERT_TRUE(drop(images));
    // No unique name comes until the window has changed its mode, so that
    // every registration the job sends goes out after that (a name asked
    // again meanwhile waits too).
    service().injectFault(std::string(standin::paths::kGetUniqueFileName), standin::Fault::held(), 1000);
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 1; }));

    // The next upload builds image categories from folder names while the
    // first job still registers its images.
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    const auto folder = makeFolder("Later");
    makeFile("Later/l.jpg", 3000);
    ASSERT_TRUE(drop({folder}));
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 2; }, kUploadDeadline));
    ASSERT_TRUE(window().buildCatsfromFolder);
    ASSERT_TRUE(service().model().registrations().empty());
    service().faults().clear();
    service().releaseHeld();

    ASSERT_TRUE(waitFor([&] { return registered(images.size() + 1) && jobsFinished(); }, kUploadDeadline));
    expectUploaded(images, kEventAB, kPortraits, kCeremony, false);
    EXPECT_FALSE(jobs()[0]->buildCatsFromFolders);
}

TEST_F(Launch, ACategoryThatIsNotCreatedEndsTheChainAndWhatItQueuedStillUploads)
{
    // The service refuses the second folder's name; a reply that is no
    // positive id counts as a refusal too.
    const auto first = makeFolder("First");
    const auto firstImage = makeFile("First/f.jpg", 2000);
    const auto refused = makeFolder("Bad<sp>Name");
    makeFile("Bad<sp>Name/r.jpg", 2000);
    const auto third = makeFolder("Third");
    makeFile("Third/t.jpg", 2000);
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    ASSERT_TRUE(drop({first, refused, third}));
    DialogExpectations::answer(framework::DialogAnswer::ok());

    pressUpload();
    ASSERT_TRUE(waitForDialogs(1));
    EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{"Error creating New Image Category."});
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_TRUE(jobs()[0]->isInitialized);
    ASSERT_TRUE(waitFor([&] { return registered(1) && jobsFinished(); }, kUploadDeadline));
    expectUploaded({firstImage}, kEventAB, 0, jobs()[0]->catId, false);
    EXPECT_EQ(categoryRequests().size(), 2u);

    for (const char* reply : {"0", "-4", "12abc", "<html>no</html>"}) {
        SCOPED_TRACE(reply);
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        service().injectFault(std::string(standin::paths::kCreateNewCat), standin::Fault::withStatus(200, reply));
        window().ListBoxPath->DeleteAllRows();
        ASSERT_TRUE(drop({third}));
        pressUpload();
        ASSERT_TRUE(waitForDialogs(1));
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{"Error creating New Image Category."});
        EXPECT_EQ(jobs().size(), 1u);
    }
}

// An image of exactly 28 MiB is within the limit: counted, sent whole and
// not named among the files left out; one byte more is.
TEST_F(Launch, AnImageOfExactlyTheLimitIsUploadedAndOneByteMoreIsLeftOut)
{
    constexpr std::uint64_t limit = 29'360'128;
    const auto exact = makeSparseFile("exact.jpg", limit);
    makeSparseFile("over.jpg", limit + 1);
    chooseEvent("A & B");
    ASSERT_TRUE(drop({exact, desktop().string() + "/over.jpg"}));
    DialogExpectations::answer(framework::DialogAnswer::ok());
    pressUpload();
    EXPECT_EQ(DialogExpectations::shownMessages(),
              std::vector<std::string>{"The following files have been ignored as they are greater than 28MB in size."
                                       + framework::EndOfLine() + framework::EndOfLine() + "over.jpg"});
    EXPECT_EQ(window().imagesToImport, std::vector<std::string>{exact});
    ASSERT_TRUE(waitFor([&] { return registered(1) && jobsFinished(); }, kUploadDeadline));
    ASSERT_EQ(spaceRequests().size(), 1u);
    EXPECT_EQ(queryValue(spaceRequests()[0], "upload_size"), "28");
    expectUploaded({exact}, kEventAB, 0, kCeremony, false);
}

// With the uploads window open, the end of the chain puts the event menu on
// its prompt and then the category menu on row 2, the event's first category.
TEST_F(Launch, TheChainsEndLeavesTheEventPromptAndCategoryRowTwoChosen)
{
    const auto only = makeFolder("Only");
    makeFile("Only/o.jpg", 2000);
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    ASSERT_TRUE(drop({only}));
    pressUpload();
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 1 && jobs()[0]->isInitialized; }, kUploadDeadline));
    EXPECT_EQ(window().PopupMenuEvents->ListIndex(), 0);
    EXPECT_EQ(window().PopupMenuGroup->ListIndex(), 2);
    EXPECT_EQ(window().PopupMenuGroup->Text(), "Ceremony");
    EXPECT_TRUE(waitFor([&] { return registered(1) && jobsFinished(); }, kUploadDeadline));
}

TEST_F(Launch, APressWhileTheChainRunsEndsItAndStartsWhatItQueued)
{
    const auto first = makeFolder("One");
    const auto firstImage = makeFile("One/o.jpg", 2000);
    const auto second = makeFolder("Two");
    makeFile("Two/t.jpg", 2000);
    chooseEvent("A & B");
    chooseCategory("Build Image Categories from Folder Names");
    ASSERT_TRUE(drop({first, second}));
    const std::string createCat(standin::paths::kCreateNewCat);
    service().injectFault(createCat, standin::Fault::delayed(std::chrono::milliseconds(0)));
    service().injectFault(createCat, standin::Fault::delayed(std::chrono::milliseconds(1500)));

    pressUpload();
    ASSERT_TRUE(waitFor([&] { return categoryRequests().size() == 2; }));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_FALSE(jobs()[0]->isInitialized);

    // A plain upload chosen and started while the second category is made.
    chooseCategory("Select an image category");
    const auto loose = makeFile("loose.jpg", 2000);
    ASSERT_TRUE(drop({loose}));
    pressUpload();
    EXPECT_TRUE(jobs()[0]->isInitialized);
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 2 && registered(2) && jobsFinished(); }, kUploadDeadline));
    expectUploaded({firstImage}, kEventAB, 0, jobs()[0]->catId, false);
    expectUploaded({loose}, kEventAB, 0, 0, false);
    // The abandoned creation's answer builds nothing.
    ASSERT_TRUE(waitFor([&] { return categoryRequests().back().status != 0; }));
    waitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(jobs().size(), 2u);
    EXPECT_TRUE(waitFor([&] { return queueLines().empty() && jobsFinished(); }));
}

TEST_F(Launch, TheInlineCollectionFormTakesOnlyACreatedCollection)
{
    chooseEvent("A & B");
    auto& w = window();
    const int rows = w.PopupMenuCollection->ListCount();
    w.TextFieldCollectionName->setText("Bride & Groom");
    DialogExpectations::answer({framework::DialogAnswer::ok(), framework::DialogAnswer::ok()});

    w.launchFlow()->AddCollectionUpload("Error: event not found.");
    w.launchFlow()->AddCollectionUpload("0");
    EXPECT_EQ(DialogExpectations::shownMessages(),
              (std::vector<std::string>{"Error creating New Collection.", "Error creating New Collection."}));
    EXPECT_EQ(w.PopupMenuCollection->ListCount(), rows);
    EXPECT_EQ(w.TextFieldCollectionName->Text(), "Bride & Groom");

    w.launchFlow()->AddCollectionUpload("57");
    ASSERT_EQ(w.PopupMenuCollection->ListCount(), rows + 1);
    EXPECT_EQ(w.PopupMenuCollection->List(rows), "Bride && Groom");
    EXPECT_EQ(w.PopupMenuCollection->RowTag(rows).toInt(), 57);
    EXPECT_EQ(w.PopupMenuCollection->ListIndex(), rows);
    EXPECT_EQ(w.TextFieldCollectionName->Text(), "");
    EXPECT_TRUE(w.RadioButtonSelectCollection->Value);
    EXPECT_FALSE(w.RadioButtonNewCollection->Value);
}

TEST_F(Launch, TheCollectionTwinMakesOneJobPerFolderAndStartsFiveAtOnce)
{
    // Nothing in the window sets the collection mode; it runs as the image
    // categories do once its state is in place and the first collection made.
    chooseEvent("A & B");
    auto& w = window();
    std::vector<std::string> folders;
    for (int i = 0; i < 7; ++i) {
        folders.push_back(makeFolder("Col" + std::to_string(i)));
        makeFile("Col" + std::to_string(i) + "/i" + std::to_string(i) + ".jpg", 1500);
    }
    w.finaleventId = kEventAB;
    w.buildCollectionsfromFolder = true;
    w.FolderNames = folders;
    w.colCounter = 0;
    w.buildCollectionName = "Col0";
    const int first = service().model().createCollection(kEventAB, "Col0").id;

    w.launchFlow()->AddCollectionUpload(std::to_string(first));

    ASSERT_TRUE(waitFor([&] { return jobs().size() == 7 && w.colCounter == 0; }, kUploadDeadline));
    const auto made = service().model().collectionsOf(kEventAB);
    ASSERT_EQ(made.size(), 8u);  // "Portraits" and the seven folders
    const auto queued = jobs();
    int started = 0;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i]->collectionName, "Col" + std::to_string(i));
        EXPECT_EQ(queued[i]->collectionId, made[i + 1].id);
        EXPECT_EQ(queued[i]->catId, 0);
        EXPECT_TRUE(queued[i]->buildCollectionFromFolders);
        started += queued[i]->isInitialized ? 1 : 0;
    }
    EXPECT_EQ(started, 5);
    const auto created = service().requestLog().entriesFor(std::string(standin::paths::kCreateNewCol));
    ASSERT_EQ(created.size(), 6u) << "Col0 was made before the chain";
    for (std::size_t i = 0; i < created.size(); ++i)
        EXPECT_EQ(created[i].query, (standin::NamedValues{{"col_name", "Col" + std::to_string(i + 1)},
                                                          {"event_id", std::to_string(kEventAB)}}));
    EXPECT_EQ(w.PopupMenuCollection->ListIndex(), 0);

    // The two left waiting start as jobs complete.
    ASSERT_TRUE(waitFor([&] { return registered(7); }, kUploadDeadline));
    for (std::size_t i = 0; i < folders.size(); ++i)
        expectUploaded({folders[i] + "/i" + std::to_string(i) + ".jpg"}, kEventAB, made[i + 1].id, 0, false);
    EXPECT_TRUE(waitFor([&] { return queueLines().empty() && jobsFinished(); }));
}

} // namespace
