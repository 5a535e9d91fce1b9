// The upload queue file: what a starting job writes, what a registration
// removes, and that no rewrite ever loses or doubles a line.

#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/RewriteQueue.h"
#include "framework/Seams.h"
#include "framework/Text.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "resume/QueueLine.h"
#include "standin/RequestLog.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"
#include "support/WriterHold.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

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

// A removal in place overwrites a few bytes of its line, and a power cut may
// leave any part of them written (a torn sector, a page written in part, or
// lost). Every such state of a line must read, for this program and for the
// older ones that split a line at every "<sp>", either as the line itself or
// as no image at all: never as another path, and never other lines changed.
TEST(JobsQueueLine, EveryTornStateOfARemovalInPlaceReadsAsTheLineOrAsNoImage)
{
    using Group = UploadQueueFile::Group;
    const std::vector<std::string> erasable = {
        UploadQueueFile::line(12, Group::Category, 5, "/Users/me/x.jpg"),
        UploadQueueFile::line(12, Group::Collection, UploadQueueFile::kFavourites, "/p/a=b/y.TIF"),
        UploadQueueFile::line(2147483647, Group::Collection, UploadQueueFile::kAllImages, "/p/ spaced /imagePath=/q/z.jpg"),
        UploadQueueFile::line(-4, Group::Category, -2147483647 - 1, "/e/cat_id=1/event_id=2.jpg"),
        UploadQueueFile::line(7, Group::Collection, 40, "/p/sp>/<sp/x.jpg"),
    };
    for (const auto& line : erasable) {
        SCOPED_TRACE(line);
        const auto erasure = UploadQueueFile::erasureOf(line);
        ASSERT_TRUE(erasure);
        ASSERT_LE(erasure->from + erasure->bytes.size(), line.size());
        const auto entry = UploadQueueFile::parse(line);
        ASSERT_TRUE(entry);
        // The bytes that a torn write may or may not have changed.
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < erasure->bytes.size(); ++i)
            if (line[erasure->from + i] != erasure->bytes[i])
                changed.push_back(erasure->from + i);
        ASSERT_FALSE(changed.empty());
        ASSERT_LE(changed.size(), 16u);
        for (unsigned mask = 0; mask < (1u << changed.size()); ++mask) {
            std::string torn = line;
            for (std::size_t k = 0; k < changed.size(); ++k)
                if (mask & (1u << k))
                    torn[changed[k]] = erasure->bytes[changed[k] - erasure->from];
            SCOPED_TRACE(torn);
            const QueueLine read = QueueLine::read(torn);
            if (mask == 0) {
                EXPECT_EQ(UploadQueueFile::parse(torn), entry);
                EXPECT_TRUE(read.usable);
                EXPECT_EQ(read.queuedPath, entry->imagePath);
                EXPECT_FALSE(UploadQueueFile::isRemovedInPlace(torn));
                continue;
            }
            EXPECT_FALSE(UploadQueueFile::parse(torn));
            EXPECT_FALSE(read.usable);
            EXPECT_LT(framework::Split(torn, "<sp>").size(), 3u) << "an older program reads an image in it";
            EXPECT_TRUE(UploadQueueFile::isRemovedInPlace(torn));
        }

        // The same states inside a file: the other lines read as they were.
        const std::string before = "event_id=1<sp>cat_id=2<sp>imagePath=/before.jpg";
        const std::string after = "event_id=3<sp>collection_id=4<sp>imagePath=/after.jpg";
        std::string whole = line;
        for (std::size_t k = 0; k < changed.size(); ++k)
            whole[changed[k]] = erasure->bytes[changed[k] - erasure->from];
        for (const char* end : {"\n", "\r\n"}) {
            const std::string text = before + end + whole + end + after + end;
            std::vector<std::string> entries;
            for (const auto& l : framework::SplitLines(text))
                if (!UploadQueueFile::isRemovedInPlace(l))
                    entries.push_back(UploadQueueFile::parse(l) ? UploadQueueFile::parse(l)->imagePath : "unreadable");
            EXPECT_EQ(entries, (std::vector<std::string>{"/before.jpg", "/after.jpg"}));
        }
    }

    // A path that holds "<sp>" would read, with a separator before it
    // blanked, as fields that older programs may take for another path: such
    // a line is never changed in place. Nor is what is not a queue line.
    for (const std::string& line :
         {UploadQueueFile::line(12, Group::Collection, -1, "/a b/<sp>odd.jpg"),
          UploadQueueFile::line(12, Group::Category, 5, "/p/a<sp>imagePath=/p/b.jpg"),
          UploadQueueFile::line(12, Group::Category, 5, "/p/a<sp>x=/p/b.jpg"), std::string("A"), std::string(),
          std::string("event_id=9<sp>cat_id=3<sp>IMAGEPATH=/old/a.jpg"), std::string("event_id=9<sp>cat_id=3")})
        EXPECT_FALSE(UploadQueueFile::erasureOf(line)) << line;
    // Only what a removal in place leaves counts as removed.
    for (const std::string& line : {UploadQueueFile::line(12, Group::Category, 5, "/Users/me/x.jpg"), std::string("A"),
                                   std::string("   "), std::string("event_id=9<sp>cat_id=3"),
                                   std::string("event_id=12    cat_id=5")})
        EXPECT_FALSE(UploadQueueFile::isRemovedInPlace(line)) << line;
}

class JobsQueue : public JobsFixture {
public:
    static constexpr const char* kOldLine = "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg\n";
    static constexpr const char* kOldLineText = "event_id=9<sp>cat_id=3<sp>imagePath=/old/a.jpg";

    // The channels run by themselves once a job's lines are written: a test
    // that reads the lines as the start left them keeps the service from
    // registering anything meanwhile.
    void holdRegistrations(int count)
    {
        server().injectFault(std::string(standin::paths::kNewUpload), standin::Fault::noAnswer(), count);
    }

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
    holdRegistrations(static_cast<int>(files.size()));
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

    holdRegistrations(static_cast<int>(files.size()));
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
    holdRegistrations(2);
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

// Removals asked for while the writer is busy (here of lines that only a
// rewrite can take out) each take the last equal line, and each hears of
// it, in the order asked.
TEST_F(JobsQueue, RemovalsThatWaitForTheWriterEachTakeTheLastEqualLineInTurn)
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

namespace {

// `line` as a removal in place leaves it in the file.
std::string removedInPlace(const std::string& line)
{
    const auto erasure = UploadQueueFile::erasureOf(line);
    if (!erasure)
        return "(not removable in place) " + line;
    std::string out = line;
    out.replace(erasure->from, erasure->bytes.size(), erasure->bytes);
    return out;
}

std::string queueLineOf(const std::string& name)
{
    return UploadQueueFile::line(512, UploadQueueFile::Group::Collection, 40, "/photos/" + name);
}

// A line of the file as a case expects it: whole, or removed in place.
struct Expected final {
    std::string line;
    bool removed = false;
};

} // namespace

// Where a removal goes is looked up when its turn on the writer comes: the
// queue file that a merge asked for before it makes is the file it takes
// its line out of, whichever thread hears of it.
TEST_F(JobsQueue, ARemovalTakesItsLineOutOfTheFileThatAMergeBeforeItMade)
{
    const auto folder = documents() / "VNMPlinthwayUploads";
    std::filesystem::create_directories(folder);
    const std::string first = queueLineOf("IMG_1.jpg");
    const std::string second = queueLineOf("IMG_2.jpg");
    for (const bool onWriter : {false, true}) {
        SCOPED_TRACE(onWriter ? "heard on the writer" : "heard on the event loop");
        std::filesystem::remove(queuePath());
        std::mutex mutex;
        std::vector<std::string> heard;
        const auto hear = [&mutex, &heard](const std::string& what) {
            return [&mutex, &heard, what](const UploadQueueFile::Result& result) {
                EXPECT_EQ(result.status, UploadQueueFile::Result::Status::Written) << what << ": " << result.message;
                std::lock_guard lock(mutex);
                heard.push_back(what);
            };
        };
        {
            // Held, so that the removal is asked for before the merge makes the file.
            testsupport::WriterHold hold(folder);
            if (onWriter) {
                UploadQueueFile::mergeLaterOnWriter({first, second}, hear("merge"));
                UploadQueueFile::removeLaterOnWriter(first, hear("removal"));
            } else {
                UploadQueueFile::mergeLater({first, second}, hear("merge"));
                UploadQueueFile::removeLater(first, hear("removal"));
            }
            EXPECT_FALSE(std::filesystem::exists(queuePath()));
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            std::lock_guard lock(mutex);
            return heard.size() == 2;
        }));
        EXPECT_EQ(heard, (std::vector<std::string>{"merge", "removal"}));
        EXPECT_EQ(queueLines(), (std::vector<std::string>{second}));
    }
}

// A registration's removal overwrites its line's first separator in place,
// in the last equal line not removed yet, however the file came to be as it
// is: the other writers' rewrites, another program's, lines a merge added.
// Once the blanked lines pass half the file, a rewrite drops them.
TEST_F(JobsQueue, ARemovalBlanksTheLastEqualLineInPlaceInTheFileAsItIsNow)
{
    std::vector<std::string> q;
    for (int i = 0; i < 10; ++i)
        q.push_back(queueLineOf("IMG_" + std::to_string(i) + ".jpg"));
    const std::string twice = queueLineOf("twice.jpg");
    const std::string added = queueLineOf("added.jpg");
    const std::string odd = queueLineOf("a<sp>b.jpg");
    const auto all = [&q](std::size_t from = 0, std::size_t to = 10) {
        std::vector<Expected> out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back({q[i]});
        return out;
    };
    const auto join = [](const std::vector<std::string>& lines, const std::string& end) {
        std::string text;
        for (const auto& line : lines)
            text += line + end;
        return text;
    };
    bool onWriter = false;
    const auto remove = [&onWriter](const std::string& line) {
        auto heard = std::make_shared<std::atomic<int>>(0);
        const auto done = [heard, line](const UploadQueueFile::Result& result) {
            EXPECT_TRUE(result.ok()) << line << ": " << result.message;
            heard->store(1);
        };
        if (onWriter)
            UploadQueueFile::removeLaterOnWriter(line, done);
        else
            UploadQueueFile::removeLater(line, done);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return heard->load() == 1; })) << line;
    };
    const auto merged = [](std::vector<std::string> lines) {
        bool heard = false;
        UploadQueueFile::mergeLater(std::move(lines), [&heard](const UploadQueueFile::Result& result) {
            EXPECT_TRUE(result.ok()) << result.message;
            heard = true;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return heard; }));
    };
    struct Case {
        const char* name;
        std::vector<std::string> file;
        const char* end;
        std::function<void()> steps;
        std::vector<Expected> expected;
    };
    const auto with = [](std::vector<Expected> lines, std::size_t at, Expected line) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        return lines;
    };
    const auto removedAt = [](std::vector<Expected> lines, std::size_t at) {
        lines[at].removed = true;
        return lines;
    };
    std::vector<std::string> reversed(q.rbegin(), q.rend() - 1);
    reversed.push_back(added);
    std::vector<std::string> swapped = q;
    std::swap(swapped[1], swapped[2]);
    const Case cases[] = {
        {"the first line", q, "\n", [&] { remove(q[0]); }, removedAt(all(), 0)},
        {"a middle line", q, "\n", [&] { remove(q[4]); }, removedAt(all(), 4)},
        {"the last line", q, "\n", [&] { remove(q[9]); }, removedAt(all(), 9)},
        {"equal lines: the last one not removed yet",
         {q[0], twice, q[1], twice, q[2], twice, q[3], q[4], q[5], q[6], q[7], q[8], q[9]}, "\n",
         [&] {
             remove(twice);
             remove(twice);
         },
         {{q[0]}, {twice}, {q[1]}, {twice, true}, {q[2]}, {twice, true}, {q[3]}, {q[4]}, {q[5]}, {q[6]}, {q[7]},
          {q[8]}, {q[9]}}},
        {"a line that a merge added after the file was read", q, "\n",
         [&] {
             remove(q[0]);
             merged({added});
             remove(added);
         },
         with(all(1), 9, {added, true})},
        {"a file the resume's drop rewrote meanwhile", q, "\n",
         [&] {
             remove(q[0]);
             ASSERT_TRUE(UploadQueueFile::removeLines({q[5]}).ok());
             remove(q[6]);
         },
         {{q[1]}, {q[2]}, {q[3]}, {q[4]}, {q[6], true}, {q[7]}, {q[8]}, {q[9]}}},
        {"a queue cleared and merged again", q, "\n",
         [&] {
             remove(q[0]);
             ASSERT_TRUE(UploadQueueFile::clear().ok());
             ASSERT_TRUE(UploadQueueFile::merge({q[3], q[4], q[5], q[6], q[7]}).ok());
             remove(q[3]);
         },
         {{q[3], true}, {q[4]}, {q[5]}, {q[6]}, {q[7]}}},
        {"a file another program replaced", q, "\n",
         [&] {
             remove(q[0]);
             writeFile(workingFolder() / "other.txt", join(reversed, "\n"));
             ::chmod((workingFolder() / "other.txt").c_str(), 0600);
             std::filesystem::rename(workingFolder() / "other.txt", queuePath());
             remove(q[3]);
         },
         {{q[9]}, {q[8]}, {q[7]}, {q[6]}, {q[5]}, {q[4]}, {q[3], true}, {q[2]}, {q[1]}, {added}}},
        {"a file another program changed in place", q, "\n",
         [&] {
             remove(q[0]);
             writeFile(queuePath(), removedInPlace(q[0]) + "\n" + join({swapped.begin() + 1, swapped.end()}, "\n"));
             remove(q[1]);
         },
         {{q[0], true}, {q[2]}, {q[1], true}, {q[3]}, {q[4]}, {q[5]}, {q[6]}, {q[7]}, {q[8]}, {q[9]}}},
        {"a line the file does not hold", q, "\n", [&] { remove(added); }, all()},
        {"the line ends of an older program", q, "\r\n", [&] { remove(q[4]); }, removedAt(all(), 4)},
        {"a path that holds the separator goes by a rewrite", std::vector<std::string>{q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], odd}, "\n", [&] { remove(odd); }, all(0, 9)},
        {"half the file removed: a rewrite drops the blanked lines", q, "\n",
         [&] {
             for (int i = 0; i < 5; ++i)
                 remove(q[static_cast<std::size_t>(i)]);
         },
         all(5)},
        {"every line removed: an empty file", q, "\n",
         [&] {
             for (const auto& line : q)
                 remove(line);
         },
         {}},
    };
    for (const bool heardOnWriter : {false, true}) {
        onWriter = heardOnWriter;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onWriter ? ", heard on the writer" : ""));
            std::filesystem::remove_all(workingFolder());
            std::filesystem::create_directories(workingFolder());
            writeFile(queuePath(), join(c.file, c.end));
            ::chmod(queuePath().c_str(), 0600);
            c.steps();
            std::string raw;
            std::vector<std::string> live;
            for (const Expected& e : c.expected) {
                raw += (e.removed ? removedInPlace(e.line) : e.line) + c.end;
                if (!e.removed)
                    live.push_back(e.line);
            }
            EXPECT_EQ(readFile(queuePath()), raw);
            EXPECT_EQ(queueLines(), live);
            EXPECT_EQ(modeOf(queuePath()), 0600);
        }
    }
}

// A removal heard on the writer's own thread needs no event loop: by the
// time it is heard the line reads as no image in the file, and what it asks
// for next is written in its turn.
TEST_F(JobsQueue, ARemovalHeardOnTheWritersThreadFindsItsLineAlreadyUnusable)
{
    std::vector<std::string> q;
    std::string text;
    for (int i = 0; i < 6; ++i) {
        q.push_back(queueLineOf("IMG_" + std::to_string(i) + ".jpg"));
        text += q.back() + "\n";
    }
    std::filesystem::create_directories(workingFolder());
    writeFile(queuePath(), text);
    struct Heard {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> lines;
        bool elsewhere = true;
        bool unusable = true;
    };
    const auto heard = std::make_shared<Heard>();
    const auto queue = queuePath();
    const auto mainThread = std::this_thread::get_id();
    const auto note = [heard, queue, mainThread](const std::string& line, const UploadQueueFile::Result& result) {
        std::ifstream in(queue, std::ios::binary);
        std::stringstream now;
        now << in.rdbuf();
        bool stillAnImage = false;
        for (const auto& l : framework::SplitLines(now.str()))
            stillAnImage = stillAnImage || (l == line && QueueLine::read(l).usable);
        std::lock_guard lock(heard->mutex);
        heard->elsewhere = heard->elsewhere && std::this_thread::get_id() != mainThread && result.ok();
        heard->unusable = heard->unusable && !stillAnImage;
        heard->lines.push_back(line);
        heard->changed.notify_all();
    };
    // Each answer asks for the next removal, from the writer's thread.
    struct Chain {
        std::vector<std::string> lines;
        std::function<void(const std::string&, const UploadQueueFile::Result&)> note;
        static void removeFrom(const std::shared_ptr<Chain>& chain, std::size_t i)
        {
            UploadQueueFile::removeLaterOnWriter(chain->lines[i], [chain, i](const UploadQueueFile::Result& result) {
                chain->note(chain->lines[i], result);
                if (i + 1 < 4)
                    removeFrom(chain, i + 1);
            });
        }
    };
    Chain::removeFrom(std::make_shared<Chain>(Chain{q, note}), 0);
    {
        // No event is processed meanwhile.
        std::unique_lock lock(heard->mutex);
        heard->changed.wait_for(lock, std::chrono::seconds(20), [&] { return heard->lines.size() == 4; });
        EXPECT_EQ(heard->lines, (std::vector<std::string>{q[0], q[1], q[2], q[3]}));
        EXPECT_TRUE(heard->elsewhere) << "heard on the interface thread, or failed";
        EXPECT_TRUE(heard->unusable) << "heard while the line still named its image";
    }
    framework::RewriteQueue::waitUntilWritten();
    EXPECT_EQ(queueLines(), (std::vector<std::string>{q[4], q[5]}));
}

namespace {

// What this process has written so far: every byte passed to a write
// ("wchar" of /proc/self/io).
struct WrittenBytes final {
    long long passed = 0;
    static WrittenBytes now()
    {
        std::ifstream in("/proc/self/io");
        WrittenBytes out;
        std::string key;
        long long value = 0;
        while (in >> key >> value)
            if (key == "wchar:")
                out.passed = value;
        return out;
    }
};

} // namespace

// Removing every line of a long queue, as registrations do, writes a few
// bytes per removal in place, plus the rewrites that drop the blanked lines
// once they are half the file: about a line's bytes per removal in all,
// however long the queue. A whole rewrite per removal wrote half the file
// each time. Every rewrite keeps each line not removed yet, in its place.
TEST_F(JobsQueue, RemovalsWriteAboutALinesBytesEachHoweverLongTheQueue)
{
    std::filesystem::create_directories(workingFolder());
    for (const std::size_t count : {1000u, 10000u}) {
        SCOPED_TRACE(count);
        std::vector<std::string> q;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            q.push_back(queueLineOf("Wedding/Ceremony/IMG_" + std::to_string(10000 + i) + ".jpg"));
            text += q.back() + "\n";
        }
        writeFile(queuePath(), text);
        ::chmod(queuePath().c_str(), 0600);
        // Three channels register one image each in turn, each channel's
        // images spread over the job.
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k < count / 3 + 1; ++k)
            for (std::size_t channel = 0; channel < 3; ++channel)
                if (channel * (count / 3 + 1) + k < count)
                    order.push_back(channel * (count / 3 + 1) + k);
        ASSERT_EQ(order.size(), count);
        std::vector<bool> gone(count, false);
        framework::RewriteQueue::waitUntilWritten();
        const WrittenBytes before = WrittenBytes::now();
        std::size_t asked = 0;
        std::size_t heard = 0;
        while (asked < count) {
            const std::size_t until = std::min(count, asked + count / 10);
            for (; asked < until; ++asked) {
                gone[order[asked]] = true;
                UploadQueueFile::removeLater(q[order[asked]], [&heard](const UploadQueueFile::Result& result) {
                    EXPECT_TRUE(result.ok()) << result.message;
                    ++heard;
                });
            }
            ASSERT_TRUE(testsupport::pumpUntil([&] { return heard == asked; }, std::chrono::seconds(120)));
            std::vector<std::string> live;
            for (std::size_t i = 0; i < count; ++i)
                if (!gone[i])
                    live.push_back(q[i]);
            ASSERT_EQ(queueLines(), live) << asked << " removed";
        }
        const WrittenBytes after = WrittenBytes::now();
        EXPECT_EQ(readFile(queuePath()), "");
        const double perRemoval = static_cast<double>(after.passed - before.passed) / static_cast<double>(count);
        EXPECT_LE(perRemoval, 2.0 * static_cast<double>(q.front().size() + 1));
    }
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

namespace {

// A file that refuses every write while this lives: for the superuser too
// (the immutable flag), else by its permissions.
class UnwritableFile final {
public:
    explicit UnwritableFile(std::filesystem::path file) : file_(std::move(file)) { set(false); }
    ~UnwritableFile() { set(true); }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

private:
    void set(bool writable) const
    {
        if (::geteuid() != 0) {
            ::chmod(file_.c_str(), writable ? 0600 : 0400);
            return;
        }
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file_;
        int flags = 0;
        EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0) << file_;
        flags = writable ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
        EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << file_;
        ::close(fd);
    }

    std::filesystem::path file_;
};

} // namespace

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
        std::optional<UnwritableFile> unwritable;
        auto job = listJob(files);
        ASSERT_TRUE(job);
        if (c.resumed) {
            std::string text;
            for (const auto& file : files)
                text += job->queueLineFor(file->AbsolutePath()) + "\n";
            writeFile(queuePath(), text);
            unwritable.emplace(queuePath());
            job->linesAlreadyQueued = true;
            job->initialize();
        } else {
            job->initialize();
            ASSERT_TRUE(testsupport::pumpUntil([&] { return job->counter3 >= 1; }));
            unwritable.emplace(queuePath());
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

        unwritable.reset();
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
    // The row hears of it with the channels' next report.
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        return job->LabelStatus()->Text()
               == "Waiting: the upload queue file cannot be written (the folder VNMPlinthwayUploads cannot be made).";
    })) << job->LabelStatus()->Text();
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
    holdRegistrations(2);
    const auto job = startJob({plain, broken});
    ASSERT_TRUE(job);
    EXPECT_EQ(queueLines(),
              std::vector<std::string>{"event_id=512<sp>collection_id=-2<sp>imagePath=" + plain->AbsolutePath()});
    EXPECT_EQ(job->LabelStatus()->Text(), "An image whose path holds a line break is not kept in the upload queue.");
}
