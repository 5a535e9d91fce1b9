// Whole jobs against the stand-in: every image stored under its key and
// registered, the channels on their images, the queue file in step.

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/ProgressBar.h"
#include "framework/Seams.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "common/OpenWindows.h"
#include "standin/FaultPlan.h"
#include "standin/RequestPaths.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

using testsupport::JobsFixture;

namespace {

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& values, const std::string& name)
{
    for (const auto& [n, v] : values)
        if (n == name)
            return v;
    return "<missing>";
}

std::string creationDate(const framework::FolderItem& file)
{
    const auto d = file.CreationDate();
    return std::to_string(d->Day()) + "/" + std::to_string(d->Month()) + "/" + std::to_string(d->Year()) + " "
           + std::to_string(d->Hour()) + ":" + std::to_string(d->Minute()) + ":" + std::to_string(d->Second());
}

} // namespace

class JobsUpload : public JobsFixture {};

TEST_F(JobsUpload, SevenImagesGoUpThreeAtATimeWithTheQueueInStepThroughout)
{
    const std::vector<std::shared_ptr<framework::FolderItem>> files = {
        image("IMG_0.jpg", 40 * 1024, 1),   image("scan_1.tif", 3000, 2),      image("IMG_2.JPEG", 9000, 3),
        image("IMG_3.jpg", 100, 4),         image("big_4.TIFF", 25 << 20, 5),  image("IMG_5.jpg", 5000, 6),
        image("IMG_6.jpg", 1, 7),
    };
    // Every reply takes a while, so that each channel's image is seen on its
    // way between two turns of the event loop: the channels go on by
    // themselves meanwhile, however late the loop turns on a loaded machine.
    // An image is under way for its three replies; at 50 ms each, a loop
    // held up for longer than that by a whole suite under the sanitizers once
    // missed one.
    server().setReplyDelay(std::chrono::milliseconds(150));
    const auto job = startJob(files, {.collectionId = kCollection});
    ASSERT_TRUE(job);

    std::vector<std::string> lines;
    for (const auto& f : files)
        lines.push_back(job->queueLineFor(f->AbsolutePath()));
    std::map<int, std::set<int>> seen;
    std::vector<std::string> mismatches;
    const bool done = testsupport::pumpUntil(
        [&] {
            if (job->jobFinished || job->hasStopped())
                return true;
            // An image leaves the queue only once its channel has moved past
            // it (the line is written out a moment later, off the interface
            // thread), and the queue holds nothing but the job's lines in order.
            const std::vector<std::string> queued = queueLines();
            std::vector<std::string> required;
            std::vector<std::string> allowed;
            for (int i = 0; i < static_cast<int>(files.size()); ++i) {
                const auto& line = lines[static_cast<std::size_t>(i)];
                if (i >= job->channel(i % 3).position)
                    required.push_back(line);
                if (std::find(queued.begin(), queued.end(), line) != queued.end())
                    allowed.push_back(line);
            }
            const bool holdsRequired = std::includes(queued.begin(), queued.end(), required.begin(), required.end(),
                                                     [&](const std::string& a, const std::string& b) {
                                                         return std::find(lines.begin(), lines.end(), a)
                                                                < std::find(lines.begin(), lines.end(), b);
                                                     });
            if (!holdsRequired || allowed != queued)
                mismatches.push_back(framework::Str(job->counter3));
            for (int k = 0; k < 3; ++k) {
                // One look at the channel: it moves on by itself meanwhile.
                const auto channel = job->channel(k);
                if (channel.stage != UploadChannel::Stage::Idle)
                    seen[k].insert(channel.position);
            }
            return false;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(done);
    EXPECT_TRUE(mismatches.empty()) << "queue out of step after " << mismatches.size() << " checks";
    EXPECT_EQ(seen[0], (std::set<int>{0, 3, 6}));
    EXPECT_EQ(seen[1], (std::set<int>{1, 4}));
    EXPECT_EQ(seen[2], (std::set<int>{2, 5}));

    EXPECT_TRUE(completed(*job));
    EXPECT_TRUE(job->jobFinished);
    EXPECT_EQ((std::vector<int>{job->counter(), job->counter1(), job->counter2(), job->counter3}),
              (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(job->uploadProgressBar()->Value(), 7);
    EXPECT_EQ(job->uploadProgressBar()->Maximum(), 7);
    EXPECT_TRUE(queueLines().empty());
    EXPECT_EQ(readFile(queuePath()), "");

    // Every image is stored under its key with its bytes, and registered with
    // the query the service expects.
    const auto registrations = server().model().registrations();
    ASSERT_EQ(registrations.size(), files.size());
    std::set<std::string> names;
    for (const auto& r : registrations) {
        SCOPED_TRACE(r.fileName);
        const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f->Name() == r.fileName; });
        ASSERT_NE(file, files.end());
        names.insert(r.fileName);
        const std::string extension = framework::Lowercase(r.fileName.substr(r.fileName.rfind('.') + 1));
        EXPECT_EQ(r.objectKey, "AB12C/event_512/" + r.newName + "." + extension);
        const auto stored = server().objects().read(r.objectKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(*stored == readFile((*file)->AbsolutePath()));
        std::vector<std::string> keys;
        for (const auto& [name, value] : r.parameters)
            keys.push_back(name);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"acctNo", "add_file_size", "assign_collection", "eventId", "fileOrgDate",
                                                  "filename", "filesize", "newName", "renameRequired", "uploadSource"}));
        EXPECT_EQ(valueOf(r.parameters, "acctNo"), "AB12C");
        EXPECT_EQ(valueOf(r.parameters, "eventId"), "512");
        EXPECT_EQ(valueOf(r.parameters, "assign_collection"), "40");
        EXPECT_EQ(valueOf(r.parameters, "uploadSource"), "desktopMac");
        EXPECT_EQ(valueOf(r.parameters, "filesize"), std::to_string((*file)->Length()));
        EXPECT_EQ(valueOf(r.parameters, "fileOrgDate"), creationDate(**file));
    }
    EXPECT_EQ(names.size(), files.size());
}

TEST_F(JobsUpload, AssignmentAndQueueLineFollowTheKindOfJob)
{
    struct Case {
        const char* name;
        Target target;
        const char* middle;
        bool favourite;
        std::int32_t collection;
        std::int32_t category;
    };
    const Case cases[] = {
        {"favourites", {.favourites = true}, "<sp>collection_id=-1", true, 0, 0},
        {"all images", {}, "<sp>collection_id=-2", false, 0, 0},
        {"collection and category", {.collectionId = kCollection, .catId = kCategory}, "<sp>cat_id=34", false,
         kCollection, kCategory},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const auto file = image("case_" + std::to_string(n) + ".jpg", 500, n);
        const auto before = server().model().registrations().size();
        const auto job = startJob({file}, c.target);
        ASSERT_TRUE(job);
        EXPECT_EQ(queueLines().back(), std::string("event_id=512") + c.middle + "<sp>imagePath=" + file->AbsolutePath());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return job->jobFinished; }));
        const auto registrations = server().model().registrations();
        ASSERT_EQ(registrations.size(), before + 1);
        EXPECT_EQ(registrations.back().favourite, c.favourite);
        EXPECT_EQ(registrations.back().collectionId, c.collection);
        EXPECT_EQ(registrations.back().categoryId, c.category);
        EXPECT_TRUE(queueLines().empty());
    }
    // Favourites show as such on the row, whatever the creator named them.
    EXPECT_EQ(activeFTPUploadWindow->groupCCFTPUpload[0]->LabelColName()->Text(), "Collection Name: Favourites");
    EXPECT_EQ(activeFTPUploadWindow->groupCCFTPUpload[1]->LabelColName()->Text(), "Collection Name: All Images");
    EXPECT_EQ(activeFTPUploadWindow->groupCCFTPUpload[2]->LabelColName()->Text(), "Category Name: Portraits");
}

TEST_F(JobsUpload, TheRowCountsEachRegistrationUpToTheLastThenReadsUploadCompleted)
{
    const auto job = listJob(images(5));
    ASSERT_TRUE(job);

    // The row's text as it changes: the channels tell the row a few times a
    // second, so registrations close together may show as one count, but the
    // count only grows, and the last one stands on the row during the wait
    // before the job shows its end.
    std::vector<std::string> seen;
    framework::Timer watch;
    watch.setPeriod(1);
    watch.Action.connect([&] {
        const std::string text = job->LabelStatus()->Text();
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
    });
    watch.setMode(framework::Timer::ModeMultiple);
    job->initialize();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return completed(*job); }));
    watch.Action();
    watch.setMode(framework::Timer::ModeOff);
    std::erase(seen, std::string());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), "Upload Completed");
    EXPECT_EQ(seen[seen.size() - 2], "Uploaded 5 image(s) of 5");
    int last = 0;
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        int count = 0;
        ASSERT_EQ(std::sscanf(seen[i].c_str(), "Uploaded %d image(s) of 5", &count), 1) << seen[i];
        EXPECT_GT(count, last) << seen[i];
        last = count;
    }
    EXPECT_EQ(job->uploadProgressBar()->Value(), 5);
    EXPECT_EQ(server().model().registrations().size(), 5u);
}

TEST_F(JobsUpload, TheJobsLastRegistrationReachesTheRowWithoutWaitingOutTheReportPause)
{
    // The pause between two of the channels' reports lasts far longer than
    // the waits here, and the last registration is answered only once the
    // pause that runs then has long begun: only a report that does not wait
    // it out can bring the last count to the row.
    const std::string registration(standin::paths::kNewUpload);
    server().injectFault(registration, standin::Fault::delayed(std::chrono::milliseconds(0)), 4);
    server().injectFault(registration, standin::Fault::held());
    framework::Seams::instance().timeScale = 400;
    const auto job = listJob(images(5));
    ASSERT_TRUE(job);
    job->initialize();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server().requestLog().count(registration) == 5; }));
    // The job's wait before its end, which follows the last count, goes at
    // the tests' own pace; the row may show the end already.
    framework::Seams::instance().timeScale = 0.05;
    server().releaseHeld();
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        const std::string text = job->LabelStatus()->Text();
        return text == "Uploaded 5 image(s) of 5" || text == "Upload Completed";
    })) << job->LabelStatus()->Text();
}
