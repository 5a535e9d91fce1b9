// What goes wrong between a job and the service: lost connections, bad
// names, refusals, failed registrations and replies that come too late.

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "shell/OpenWindows.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"
#include "transfer/TransferRequests.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

using standin::Fault;
using testsupport::JobsFixture;
using testsupport::pumpFor;
using testsupport::pumpUntil;

namespace {

const std::string kUniqueName(standin::paths::kGetUniqueFileName);
const std::string kNewUpload(standin::paths::kNewUpload);
const std::string kStorage = "/";

} // namespace

class TransferFaults : public JobsFixture {
protected:
    void SetUp() override
    {
        JobsFixture::SetUp();
        // Two-minute time-outs take 1.2 s, the minute after a lost storage connection 0.6 s.
        framework::Seams::instance().timeScale = 0.01;
    }
};

TEST(TransferReplies, ARegistrationCountsOnlyWhenItSaysSuccessAndNotFailure)
{
    for (const char* yes : {"SUCCESS", " success\n", "xxSUCCESSyy"})
        EXPECT_TRUE(transfer::isRegistrationSuccess(yes)) << yes;
    for (const char* no : {"", "UNSUCCESSFUL", "unsuccessful: no stored image", "Error", "SUCCES"})
        EXPECT_FALSE(transfer::isRegistrationSuccess(no)) << no;
    for (const char* safe : {"NGW1005091000", "a-b_c.d"})
        EXPECT_TRUE(transfer::isSafeServiceName(safe)) << safe;
    for (const char* unsafe : {"", "a b", "x7\n", "../x", "a/b", "a%2F", "é"})
        EXPECT_FALSE(transfer::isSafeServiceName(unsafe)) << unsafe;
}

TEST_F(TransferFaults, ARefusedStorageConnectionIsTriedAgainAfterAMinuteWhileEventsRun)
{
    // Nothing listens where the storage should be.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string nowhere = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    ::close(closed);
    ::setenv("PLINTHWAY_STORAGE_URL", nowhere.c_str(), 1);
    framework::Settings::reload();

    const auto job = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return job->channel(0).stage == UploadChannel::Stage::BackingOff; }));
    ::setenv("PLINTHWAY_STORAGE_URL", server().storageUrl().c_str(), 1);
    framework::Settings::reload();

    // The window goes on handling events during the minute.
    framework::Timer ticker;
    ticker.setPeriod(5000);
    bool tickedWhileWaiting = false;
    ticker.Action.connect([&] { tickedWhileWaiting |= job->channel(0).stage == UploadChannel::Stage::BackingOff; });
    ticker.setMode(framework::Timer::ModeSingle);

    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_TRUE(tickedWhileWaiting);
    EXPECT_EQ(requests(kUniqueName), 2u);
    EXPECT_EQ(requests(kStorage), 1u);
    EXPECT_EQ(server().model().registrations().size(), 1u);
}

TEST_F(TransferFaults, AnErrorOrUnsafeUniqueNameSendsNothingToStorage)
{
    const char* replies[] = {"", "Error", "An error occurred", "x7\n", " x7", "x/7", "../x", "a<b"};
    int n = 0;
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        server().injectFault(kUniqueName, Fault::withStatus(200, reply), 1);
        const auto before = requests(kUniqueName);
        const auto job = startJob({image("bad_" + std::to_string(n++) + ".jpg", 100)});
        ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == before + 1 && !job->HTTPSocketGetFileName()->isBusy(); }));
        pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(requests(kStorage), 0u);
        EXPECT_EQ(job->newName1(), "");
        EXPECT_EQ(job->accountNo, kAccount);
        EXPECT_EQ(job->channel(0).stage, UploadChannel::Stage::Idle);
        job->cancelJob();
    }

    // The channel's time-out sends the image again, and a good name takes it up.
    server().injectFault(kUniqueName, Fault::withStatus(200, "Error: busy"), 1);
    const auto job = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(requests(kStorage), 1u);
    EXPECT_EQ(job->accountNo, "AB12C");
}

TEST_F(TransferFaults, AStorageThatRefusesAgainAndAgainEndsTheJobWithItsImagesQueued)
{
    // An expired policy: the storage answers 403 to every post.
    auto rules = server().storagePolicy().rules();
    rules.lifetime = std::chrono::seconds(-60);
    server().storagePolicy().setRules(rules);
    const auto job = startJob(images(2));
    ASSERT_TRUE(pumpUntil([&] { return job->hasFailed(); }, std::chrono::seconds(30)));
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload stopped: the storage refused the images. They stay queued.");
    const auto posts = requests(kStorage);
    EXPECT_GE(posts, 5u);
    EXPECT_LE(posts, 6u);
    // (a post that the job's end abandoned may still be unanswered)
    for (const auto& entry : server().requestLog().entriesFor(kStorage))
        EXPECT_TRUE(entry.status == 403 || entry.status == 0) << entry.status;

    // Nothing starts it again.
    pumpFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(requests(kStorage), posts);
    EXPECT_EQ(queueLines().size(), 2u);
    EXPECT_TRUE(server().model().registrations().empty());
    // A stopped job is not one still uploading.
    EXPECT_TRUE(activeFTPUploadWindow->Close());
    EXPECT_TRUE(testsupport::DialogExpectations::shown().empty());
}

TEST_F(TransferFaults, AnUnsuccessfulRegistrationRemovesNoQueueLine)
{
    server().injectFault(kNewUpload, Fault::withStatus(200, "UNSUCCESSFUL: try again"), 1);
    const auto job = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return requests(kNewUpload) == 1 && !job->HTTPSocketAfterUploadImage()->isBusy(); }));
    EXPECT_EQ(queueLines().size(), 1u);
    EXPECT_EQ(job->counter3, 0);
    EXPECT_EQ(job->counter(), 0);
    EXPECT_EQ(job->LabelStatus()->Text(), "");

    // The time-out stores and registers it anew.
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(requests(kUniqueName), 2u);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(TransferFaults, ALateSuccessAfterARestartRemovesNoLineOfAnImageNotStored)
{
    // One registration answers long after its channel's time-out sent the image again.
    server().injectFault(kNewUpload, Fault::delayed(std::chrono::milliseconds(2500)), 1);
    const auto files = images(6);
    const auto job = startJob(files);
    std::vector<std::string> lines;
    for (const auto& f : files)
        lines.push_back(job->queueLineFor(f->AbsolutePath()));

    std::vector<std::string> lostLines;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // A line may go only once its image lies in storage with its bytes.
            const auto queued = queueLines();
            const auto stored = server().objects().list();
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (std::find(queued.begin(), queued.end(), lines[i]) != queued.end())
                    continue;
                const std::string bytes = readFile(files[i]->AbsolutePath());
                const bool inStorage = std::any_of(stored.begin(), stored.end(), [&](const standin::StoredObject& o) {
                    return server().objects().read(o.key) == bytes;
                });
                if (!inStorage)
                    lostLines.push_back(lines[i]);
            }
            return job->jobFinished;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(lostLines.empty());
    // The slow registration did count at the service, and so did the second
    // one of its image; every registration names an image's own bytes.
    pumpUntil([&] { return server().model().registrations().size() == 7; }, std::chrono::seconds(10));
    const auto registrations = server().model().registrations();
    EXPECT_EQ(registrations.size(), 7u);
    for (const auto& r : registrations) {
        const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f->Name() == r.fileName; });
        ASSERT_NE(file, files.end());
        EXPECT_EQ(server().objects().read(r.objectKey), readFile((*file)->AbsolutePath()));
    }
    EXPECT_TRUE(queueLines().empty());
}
