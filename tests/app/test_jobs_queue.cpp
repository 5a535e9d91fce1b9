// The upload queue file: what a starting job writes, what a registration
// removes, and that no rewrite ever loses or doubles a line.

#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/Seams.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "standin/RequestLog.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"
#include "support/WriterHold.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using testsupport::JobsFixture;

namespace {

constexpr const char* kStorage = "/";

int modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

struct MiddleFieldCase {
    const char* name;
    bool favourites;
    std::int32_t collectionId;
    std::int32_t catId;
    bool catsFromFolders;
    bool collectionsFromFolders;
    const char* middle;
};

} // namespace

TEST(JobsQueueLine, MiddleFieldFollowsTheFirstRuleThatApplies)
{
    const MiddleFieldCase cases[] = {
        {"collections from folders", true, 7, 5, true, true, "<sp>collection_id=7"},
        {"categories from folders", true, 7, 5, true, false, "<sp>cat_id=5"},
        {"favourites before a category", true, 0, 5, false, false, "<sp>collection_id=-1"},
        {"category before collection", false, 7, 5, false, false, "<sp>cat_id=5"},
        {"all images", false, 0, 0, false, false, "<sp>collection_id=-2"},
        {"collection", false, 7, 0, false, false, "<sp>collection_id=7"},
    };
    for (const auto& c : cases) {
        CCFTPUpload job;
        job.eventId = 12;
        job.favSelected = c.favourites;
        job.collectionId = c.collectionId;
        job.catId = c.catId;
        job.buildCatsFromFolders = c.catsFromFolders;
        job.buildCollectionFromFolders = c.collectionsFromFolders;
        EXPECT_EQ(job.queueLineFor("/Users/me/Pictures/x.jpg"),
                  std::string("event_id=12") + c.middle + "<sp>imagePath=/Users/me/Pictures/x.jpg")
            << c.name;
    }
}

TEST(JobsQueueLine, ParsesWhatItWritesAndRefusesOtherText)
{
    using Group = UploadQueueFile::Group;
    const UploadQueueFile::Entry entries[] = {
        {12, Group::Category, 5, "/Users/me/x.jpg"},
        {12, Group::Collection, UploadQueueFile::kFavourites, "/a b/<sp>odd.jpg"},
        {7, Group::Collection, UploadQueueFile::kAllImages, "/p/y.TIF"},
    };
    for (const auto& e : entries)
        EXPECT_EQ(UploadQueueFile::parse(UploadQueueFile::line(e.eventId, e.group, e.id, e.imagePath)), e);
    for (const char* bad : {"", "event_id=<sp>cat_id=5<sp>imagePath=/x", "event_id=1<sp>colour_id=5<sp>imagePath=/x",
                            "event_id=1<sp>cat_id=x<sp>imagePath=/x", "event_id=1<sp>cat_id=5<sp>imagePath=",
                            "EVENT_ID=1<sp>cat_id=5<sp>imagePath=/x"})
        EXPECT_FALSE(UploadQueueFile::parse(bad)) << bad;
}

class JobsQueue : public JobsFixture {
public:
    static constexpr const char* kOldLine = "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg\n";
    static constexpr const char* kOldLineText = "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg";

    // A queue of one line whose every rewrite fails: a folder stands where
    // the temporary file must go.
    void queueThatCannotBeRewritten()
    {
        std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
        writeFile(queuePath(), kOldLine);
        std::filesystem::create_directories(documents() / "VNMPlinthwayUploads" / "incompleteUploads_temp.txt");
    }
};

TEST_F(JobsQueue, FirstJobMakesAPrivateFolderAndFileWithItsLinesInOrder)
{
    const auto files = images(3);
    const auto job = startJob(files, {.collectionId = kCollection});
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->isInitialized);
    ASSERT_TRUE(linesWritten(*job));

    const auto folder = documents() / "VNMPlinthwayUploads";
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(queuePath()), 0600);
    EXPECT_FALSE(std::filesystem::exists(folder / "incompleteUploads_temp.txt"));
    std::vector<std::string> expected;
    for (const auto& f : files)
        expected.push_back("event_id=512<sp>collection_id=40<sp>imagePath=" + f->AbsolutePath());
    EXPECT_EQ(queueLines(), expected);
    EXPECT_EQ(readFile(queuePath()), expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
}

TEST_F(JobsQueue, JobWithoutImagesLeavesAnEmptyFile)
{
    const auto job = startJob({});
    ASSERT_TRUE(job);
    ASSERT_TRUE(linesWritten(*job));
    EXPECT_TRUE(std::filesystem::exists(queuePath()));
    EXPECT_EQ(readFile(queuePath()), "");
    EXPECT_EQ(requests(standin::paths::kGetUniqueFileName), 0u);
}

TEST_F(JobsQueue, MergesAfterTheOldLinesWithoutDuplicatesWhateverTheirLineEnds)
{
    const auto files = images(3);
    const std::string mine1 = "event_id=512<sp>cat_id=34<sp>imagePath=" + files[1]->AbsolutePath();
    std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
    // Another job's lines, and one of this job's, written by older programs.
    writeFile(queuePath(), "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg\r\n" + mine1
                               + "\revent_id=9<sp>collection_id=-2<sp>imagePath=/old/b.jpg\r\n");
    // A temporary file left behind by an interrupted rewrite goes first.
    writeFile(documents() / "VNMPlinthwayUploads" / "incompleteUploads_temp.txt", "junk\n");

    const auto job = startJob(files, {.catId = kCategory});
    ASSERT_TRUE(job);
    const std::vector<std::string> expected = {
        "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg",
        mine1,
        "event_id=9<sp>collection_id=-2<sp>imagePath=/old/b.jpg",
        "event_id=512<sp>cat_id=34<sp>imagePath=" + files[0]->AbsolutePath(),
        "event_id=512<sp>cat_id=34<sp>imagePath=" + files[2]->AbsolutePath(),
    };
    EXPECT_EQ(queueLines(), expected);
    EXPECT_FALSE(std::filesystem::exists(documents() / "VNMPlinthwayUploads" / "incompleteUploads_temp.txt"));

    // Starting it again (the restart after an outage) writes none of them twice.
    job->initialize();
    EXPECT_EQ(queueLines(), expected);
}

TEST_F(JobsQueue, LinesCompareByteForByte)
{
    const auto upper = image("PHOTO.jpg", 100);
    const auto lower = image("photo.jpg", 100);
    ASSERT_TRUE(startJob({upper, lower}));
    EXPECT_EQ(queueLines().size(), 2u);
    ASSERT_TRUE(UploadQueueFile::remove("event_id=512<sp>collection_id=-2<sp>imagePath=" + lower->AbsolutePath()).ok());
    EXPECT_EQ(queueLines(),
              std::vector<std::string>{"event_id=512<sp>collection_id=-2<sp>imagePath=" + upper->AbsolutePath()});
}

TEST_F(JobsQueue, AnImageListedTwiceHasTwoLinesAndEachRemovalTakesTheLaterOne)
{
    std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
    writeFile(queuePath(), "A\nB\nA\nC\n");
    ASSERT_TRUE(UploadQueueFile::merge({"C", "D", "D"}).ok());
    EXPECT_EQ(queueLines(), (std::vector<std::string>{"A", "B", "A", "C", "D", "D"}));
    ASSERT_TRUE(UploadQueueFile::remove("A").ok());
    EXPECT_EQ(queueLines(), (std::vector<std::string>{"A", "B", "C", "D", "D"}));
    ASSERT_TRUE(UploadQueueFile::remove("not there").ok());
    EXPECT_EQ(readFile(queuePath()), "A\nB\nC\nD\nD\n");
    for (const char* line : {"A", "B", "C", "D", "D"})
        ASSERT_TRUE(UploadQueueFile::remove(line).ok());
    EXPECT_EQ(readFile(queuePath()), "");
    ASSERT_TRUE(UploadQueueFile::remove("A").ok());
    EXPECT_EQ(readFile(queuePath()), "");
}

// Removals asked for while the writer is busy share one rewrite: each still
// takes the last equal line, and each hears of it, in the order asked.
TEST_F(JobsQueue, RemovalsThatWaitForTheWriterGoOutTogether)
{
    std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "L" + std::to_string(i) + "\n";
    writeFile(queuePath(), text + "A\nB\nA\nC\n");
    std::vector<std::string> heard;
    for (const char* line : {"A", "L7", "A", "B", "not there", "L1999"})
        UploadQueueFile::removeLater(line, [&heard, line](const UploadQueueFile::Result& result) {
            EXPECT_TRUE(result.ok()) << line << ": " << result.message;
            heard.push_back(line);
        });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.size() == 6; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "L7", "A", "B", "not there", "L1999"}));
    const auto lines = queueLines();
    ASSERT_EQ(lines.size(), 1999u);
    EXPECT_EQ(lines.back(), "C");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "L7"), 0);
    EXPECT_EQ(modeOf(queuePath()), 0600);
}

// A resumed job's merge waits for the writer too: a removal asked for after
// it is written after it, even while an earlier batch of removals still waits.
TEST_F(JobsQueue, ARemovalAfterAMergeOnTheWriterIsWrittenAfterIt)
{
    const auto folder = documents() / "VNMPlinthwayUploads";
    std::filesystem::create_directories(folder);
    writeFile(queuePath(), "X\nP\n");
    // Holds the writer, so that what follows waits for it.
    testsupport::WriterHold hold(folder);

    std::vector<std::string> heard;
    const auto hear = [&heard](const std::string& what) {
        return [&heard, what](const UploadQueueFile::Result& result) {
            EXPECT_TRUE(result.ok()) << what << ": " << result.message;
            heard.push_back(what);
        };
    };
    UploadQueueFile::removeLater("X", hear("X"));
    UploadQueueFile::mergeLater({"Y", "Z"}, hear("merge"));
    UploadQueueFile::removeLater("Y", hear("Y"));
    hold.release();

    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"X", "merge", "Y"}));
    EXPECT_EQ(queueLines(), (std::vector<std::string>{"P", "Z"}));
    EXPECT_EQ(modeOf(queuePath()), 0600);
}

// What bounds a crash to one registered but still listed image per channel:
// a channel's next registration waits until its last image's line is out of
// the file. With the writer held no line can go, so every channel, its next
// image stored, holds that image's registration back.
TEST_F(JobsQueue, NoChannelRegistersItsNextImageWhileItsLastOneIsStillListed)
{
    const auto files = images(6);
    const auto job = listJob(files);
    ASSERT_TRUE(job);
    std::vector<std::string> lines;
    for (const auto& file : files)
        lines.push_back(job->queueLineFor(file->AbsolutePath()));
    ASSERT_TRUE(UploadQueueFile::merge(lines).ok());
    const std::string listed = readFile(queuePath());
    // Resumed: its lines are in the file, so its first registrations wait for nothing.
    job->linesAlreadyQueued = true;
    testsupport::WriterHold hold(queuePath().parent_path());
    job->initialize();

    const auto sent = [&] { return requests(standin::paths::kNewUpload); };
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        if (sent() > 3)
            return true;
        for (int k = 0; k < 3; ++k) {
            const UploadChannel& channel = job->channel(k);
            if (channel.position != k + 3 || channel.stage != UploadChannel::Stage::Stored || !channel.waitingRegistration)
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(hold.holding()) << "the upload waited for the queue's writer";
    EXPECT_EQ(sent(), 3u) << "a channel registered an image while its last one was still listed";
    EXPECT_EQ(server().objects().list().size(), 6u);
    std::vector<std::string> registered;
    for (const auto& r : server().model().registrations())
        registered.push_back(r.fileName);
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, (std::vector<std::string>{"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg"}));
    EXPECT_EQ(readFile(queuePath()), listed);

    hold.release();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(server().model().registrations().size(), 6u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(JobsQueue, RemovalNeverMakesTheFolderOrTheFile)
{
    EXPECT_EQ(UploadQueueFile::remove("A").status, UploadQueueFile::Result::Status::NoFolder);
    std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
    EXPECT_EQ(UploadQueueFile::remove("A").status, UploadQueueFile::Result::Status::Unchanged);
    EXPECT_FALSE(std::filesystem::exists(queuePath()));
}

// A start whose lines cannot go into the queue file posts nothing: the job
// waits, says why in a message and on its row, tries again by itself, and
// goes on as soon as a write succeeds.
TEST_F(JobsQueue, AStartWhoseLinesCannotBeWrittenPostsNothingUntilAWriteSucceeds)
{
    struct Case {
        const char* what;
        // Makes every write of the start's lines fail, and the reason the row gives.
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* reason;
        std::vector<std::string> linesAtEnd;  // besides the job's, none of which stays
    };
    const auto twin = workingFolder() / "incompleteUploads_temp.txt";
    const Case cases[] = {
        {"a folder where the temporary file goes", [this] { queueThatCannotBeRewritten(); },
         [twin] { std::filesystem::remove(twin); }, "the system refused it", {kOldLineText}},
        {"a folder where the queue file goes", [this] { std::filesystem::create_directories(queuePath()); },
         [this] { std::filesystem::remove(queuePath()); }, "a folder stands in its place", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(workingFolder());
        c.spoil();
        const auto before = queueLines();
        const auto names = requests(standin::paths::kGetUniqueFileName);
        const auto registered = server().model().registrations().size();
        testsupport::DialogExpectations::answer(framework::DialogAnswer::ok());
        std::vector<std::shared_ptr<framework::FolderItem>> files;
        for (int i = 0; i < 4; ++i)
            files.push_back(image("w" + std::to_string(n) + "_" + std::to_string(i) + ".jpg", 1000, i));
        ++n;
        const auto job = startJob(files);
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->isInitialized);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return job->waitsForQueue(); }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return testsupport::DialogExpectations::shown().size() == 1; }));
        const std::string message = testsupport::DialogExpectations::shownMessages().back();
        EXPECT_TRUE(message.starts_with(std::string("The upload waits: its queue file cannot be written because ")
                                        + c.reason
                                        + ". It goes on by itself as soon as the file can be written again."))
            << message;
        EXPECT_EQ(job->LabelStatus()->Text(),
                  std::string("Waiting: the upload queue file cannot be written (") + c.reason + ").");
        // Retries come and go, and nothing reaches the storage meanwhile.
        testsupport::pumpFor(std::chrono::milliseconds(800));
        EXPECT_TRUE(job->waitsForQueue());
        EXPECT_EQ(requests(kStorage), static_cast<std::size_t>(0)) << "an image was posted without its line";
        EXPECT_EQ(server().model().registrations().size(), registered);
        EXPECT_LE(requests(standin::paths::kGetUniqueFileName), names + files.size());
        EXPECT_EQ(queueLines(), before);

        c.mend();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return job->jobFinished; }));
        EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
        EXPECT_EQ(server().model().registrations().size(), registered + files.size());
        EXPECT_EQ(queueLines(), c.linesAtEnd);
        EXPECT_EQ(testsupport::DialogExpectations::shown().size(), 1u) << "one message for the whole wait";
        testsupport::DialogExpectations::clearShown();
        server().requestLog().clear();
    }
}

// A registered image whose line cannot be taken out stays listed, and its
// channel's next registration waits, as after a crash: no channel takes a new
// image and at most one registered image per channel stays in the file,
// until a retried write takes them out; then the upload goes on by itself.
TEST_F(JobsQueue, ARemovalThatCannotBeWrittenStopsNewImagesUntilARetrySucceeds)
{
    struct Case {
        const char* what;
        bool resumed;  // the job's lines are in the file already, and every write fails from the start
    };
    const Case cases[] = {{"a new job, the disk failing after its first registration", false},
                          {"a resumed job", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(workingFolder());
        std::filesystem::create_directories(workingFolder());
        server().requestLog().clear();
        // Each reply a little late, so that the channels are under way when the disk fails.
        server().setReplyDelay(std::chrono::milliseconds(15));
        std::vector<std::shared_ptr<framework::FolderItem>> files;
        for (int i = 0; i < 12; ++i)
            files.push_back(image("r" + std::to_string(n) + "_" + std::to_string(i) + ".jpg", 1000, i));
        ++n;
        testsupport::DialogExpectations::answer(framework::DialogAnswer::ok());
        const auto twin = workingFolder() / "incompleteUploads_temp.txt";
        auto job = listJob(files);
        ASSERT_TRUE(job);
        if (c.resumed) {
            std::string text;
            for (const auto& file : files)
                text += job->queueLineFor(file->AbsolutePath()) + "\n";
            writeFile(queuePath(), text);
            std::filesystem::create_directories(twin);
            job->linesAlreadyQueued = true;
            job->initialize();
        } else {
            job->initialize();
            ASSERT_TRUE(testsupport::pumpUntil([&] { return job->counter3 >= 1; }));
            std::filesystem::create_directories(twin);
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return job->waitsForQueue(); }));
        const std::string prefix = "r" + std::to_string(n - 1) + "_";
        const auto registeredNow = [&] {
            std::vector<std::string> names;
            for (const auto& r : server().model().registrations())
                if (r.fileName.starts_with(prefix))
                    names.push_back(r.fileName);
            return names;
        };
        // What was under way when the write failed ends; then nothing more goes.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            for (int k = 0; k < CCFTPUpload::kChannels; ++k) {
                const auto stage = job->channel(k).stage;
                if (stage == UploadChannel::Stage::AwaitingName || stage == UploadChannel::Stage::Storing
                    || stage == UploadChannel::Stage::Registering)
                    return false;
            }
            return true;
        }));
        const auto names = requests(standin::paths::kGetUniqueFileName);
        const auto registrations = registeredNow();
        testsupport::pumpFor(std::chrono::milliseconds(600));
        EXPECT_EQ(requests(standin::paths::kGetUniqueFileName), names) << "a new image was taken";
        EXPECT_EQ(registeredNow().size(), registrations.size());
        EXPECT_LT(registrations.size(), files.size());
        std::size_t listedAndRegistered = 0;
        const auto lines = queueLines();
        for (const auto& file : files) {
            const bool listed =
                std::find(lines.begin(), lines.end(), job->queueLineFor(file->AbsolutePath())) != lines.end();
            const bool registered =
                std::find(registrations.begin(), registrations.end(), file->Name()) != registrations.end();
            EXPECT_TRUE(listed || registered) << file->Name() << " is neither registered nor listed";
            listedAndRegistered += listed && registered ? 1 : 0;
        }
        EXPECT_LE(listedAndRegistered, static_cast<std::size_t>(CCFTPUpload::kChannels));
        EXPECT_TRUE(job->LabelStatus()->Text().find("Waiting: the upload queue file cannot be written (")
                    != std::string::npos)
            << job->LabelStatus()->Text();

        std::filesystem::remove(twin);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return job->jobFinished; }));
        EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
        EXPECT_EQ(registeredNow().size(), files.size()) << "every image once";
        EXPECT_EQ(requests(kStorage), files.size());
        EXPECT_TRUE(queueLines().empty());
        EXPECT_EQ(testsupport::DialogExpectations::shown().size(), 1u);
        testsupport::DialogExpectations::clearShown();
        job->cancelJob();
    }
}

// A queue that is a link, or a file another user put there, names images the
// user never chose: it is not read, and no change is built on it.
TEST_F(JobsQueue, AQueueThatIsALinkOrAnotherUsersIsNeitherReadNorBuiltOn)
{
    const std::string planted = "event_id=7<sp>collection_id=1<sp>imagePath=" + (home() / "private.jpg").string();
    const auto elsewhere = home() / "planted.txt";
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    std::vector<Case> cases = {
        {"a link", [&] { std::filesystem::create_symlink(elsewhere, queuePath()); }},
    };
    // Only the superuser can give a file to somebody else.
    if (::geteuid() == 0)
        cases.push_back({"another user's file", [&] {
                             writeFile(queuePath(), planted + "\n");
                             ASSERT_EQ(::chown(queuePath().c_str(), 65534, 65534), 0);
                         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(documents() / "VNMPlinthwayUploads");
        std::filesystem::create_directories(documents() / "VNMPlinthwayUploads");
        writeFile(elsewhere, planted + "\n");
        c.arrange();
        EXPECT_TRUE(UploadQueueFile::lines().empty());
        const auto merged = UploadQueueFile::merge({"event_id=512<sp>collection_id=40<sp>imagePath=/x/a.jpg"});
        EXPECT_EQ(merged.status, UploadQueueFile::Result::Status::Failed);
        EXPECT_EQ(UploadQueueFile::removeLines({planted}).status, UploadQueueFile::Result::Status::Failed);
        EXPECT_EQ(readFile(queuePath()), planted + "\n");
        EXPECT_EQ(readFile(elsewhere), planted + "\n");
    }
}

TEST_F(JobsQueue, WithoutADocumentsFolderTheJobDoesNotStart)
{
    framework::Seams::instance().documentsFolder = "";
    const auto job = startJob(images(2));
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->isInitialized);
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requests(standin::paths::kGetUniqueFileName), 0u);

    // Without a working folder no queue keeps the images either: with a file
    // in its place, the job posts nothing until its lines can be written.
    framework::Seams::instance().documentsFolder = documents().string();
    writeFile(workingFolder(), "");
    testsupport::DialogExpectations::answer(framework::DialogAnswer::ok());
    job->initialize();
    EXPECT_TRUE(job->isInitialized);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return job->waitsForQueue(); }));
    EXPECT_EQ(job->LabelStatus()->Text(),
              "Waiting: the upload queue file cannot be written (the folder VNMPlinthwayUploads cannot be made).");
    testsupport::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(requests(kStorage), 0u);
    std::filesystem::remove(workingFolder());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(server().model().registrations().size(), 2u);
}

TEST_F(JobsQueue, APathWithALineBreakIsNotWrittenAsALine)
{
    const auto plain = image("a.jpg", 100);
    const auto broken = image("b\nevent_id=1<sp>cat_id=1<sp>imagePath=.jpg", 100);
    const auto job = startJob({plain, broken});
    ASSERT_TRUE(job);
    EXPECT_EQ(queueLines(),
              std::vector<std::string>{"event_id=512<sp>collection_id=-2<sp>imagePath=" + plain->AbsolutePath()});
    EXPECT_EQ(job->LabelStatus()->Text(), "An image whose path holds a line break is not kept in the upload queue.");
}
