// What goes wrong between a job and the service: lost connections, bad
// names, refusals, failed registrations and replies that come too late.

#include "framework/DialogAnswer.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/LoopbackListener.h"
#include "support/Pump.h"
#include "transfer/TransferRequests.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

using standin::Fault;
using testsupport::JobsFixture;
using testsupport::pumpFor;
using testsupport::pumpUntil;

namespace {

const std::string kUniqueName(standin::paths::kGetUniqueFileName);
const std::string kNewUpload(standin::paths::kNewUpload);
const std::string kStorage = "/";
const std::string kSignature(standin::paths::kGetSignature);

const std::string kStoppedMessage =
    "The upload to \"Smith Wedding\" has stopped: Venmarch Plinthway's storage refused its images again and again, "
    "also with a fresh upload permission. The images not uploaded yet stay queued and are offered again after the "
    "next login.";

std::string valueOf(const standin::NamedValues& values, const std::string& name)
{
    for (const auto& [n, v] : values)
        if (n == name)
            return v;
    return "<missing>";
}

} // namespace

class TransferFaults : public JobsFixture {
protected:
    void SetUp() override
    {
        JobsFixture::SetUp();
        // Two-minute time-outs take 1.2 s, the minute after a lost storage connection 0.6 s.
        framework::Seams::instance().timeScale = 0.01;
    }

    // Every channel of the job without its time-out. On a loaded machine a
    // channel whose connection is merely slow to set up would otherwise time
    // out at this scale and ask for its name twice.
    static void timeOutsOff(const CCFTPUpload& job)
    {
        for (int k = 0; k < CCFTPUpload::kChannels; ++k)
            job.channel(k).timeoutCheck->setEnabled(false);
    }

    // The channel that sent the `index`-th registration the service
    // received (counted over the whole log), found by its name; -1 while
    // there is none.
    int channelOfRegistration(const CCFTPUpload& job, std::size_t index)
    {
        const auto asked = server().requestLog().entriesFor(kNewUpload);
        if (asked.size() <= index)
            return -1;
        const std::string name = valueOf(asked[index].query, "newName");
        for (int k = 0; k < CCFTPUpload::kChannels; ++k)
            if (job.channel(k).uniqueName == name)
                return k;
        return -1;
    }

    // After every post the storage refused, a policy was asked for before
    // the image's next post, which went under another key.
    void expectEachRefusedPostAskedForAFreshPolicyAndName()
    {
        const auto log = server().requestLog().entries();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const auto& refused = log[i];
            if (refused.path != kStorage || refused.status < 400 || refused.status >= 500)
                continue;
            const std::string image = valueOf(refused.form, "Filename");
            SCOPED_TRACE(image + " refused with " + std::to_string(refused.status));
            bool asked = false;
            std::size_t j = i + 1;
            for (; j < log.size(); ++j) {
                asked |= log[j].path == kSignature;
                if (log[j].path == kStorage && valueOf(log[j].form, "Filename") == image)
                    break;
            }
            if (j == log.size())
                continue;  // the job stopped, or the image is not posted again
            EXPECT_TRUE(asked);
            EXPECT_NE(valueOf(log[j].form, "key"), valueOf(refused.form, "key"));
        }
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
    int port = 0;
    ::close(testsupport::loopbackListener(port));
    const std::string nowhere = "https://127.0.0.1:" + std::to_string(port);
    ::setenv("PLINTHWAY_STORAGE_URL", nowhere.c_str(), 1);
    framework::Settings::reload();

    const auto job = listJob(images(1));
    // Only the minute's own timer sends the image again here.
    patientRequests(*job);
    timeOutsOff(*job);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return job->channel(0).stage == UploadChannel::Stage::BackingOff; }));
    ::setenv("PLINTHWAY_STORAGE_URL", server().storageUrl().c_str(), 1);
    framework::Settings::reload();

    // The window goes on handling events during the minute.
    framework::Timer ticker;
    ticker.setPeriod(5000);
    bool tickedWhileWaiting = false;
    ticker.Action.connect([&] { tickedWhileWaiting |= job->channel(0).stage == UploadChannel::Stage::BackingOff; });
    ticker.setMode(framework::Timer::ModeMultiple);

    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_TRUE(tickedWhileWaiting);
    // The image goes again under the name it was given.
    EXPECT_EQ(requests(kUniqueName), 1u);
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
        // Only the reply is asked about here: no time-out asks for the name again.
        const auto job = listJob({image("bad_" + std::to_string(n++) + ".jpg", 100)});
        patientRequests(*job);
        timeOutsOff(*job);
        job->initialize();
        ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == before + 1 && !job->channel(0).busy; }));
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
    // Every policy expired as it is issued, fresh ones too: the storage
    // answers 403 to every post.
    auto rules = server().storagePolicy().rules();
    rules.lifetime = std::chrono::seconds(-60);
    server().storagePolicy().setRules(rules);
    testsupport::DialogExpectations::answer(framework::DialogAnswer::ok());
    const auto job = startJob(images(2));
    ASSERT_TRUE(pumpUntil([&] { return job->hasFailed(); }, std::chrono::seconds(30)));
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload stopped: the storage refused the images. They stay queued.");
    // The job says why it stopped, not only on its row.
    EXPECT_EQ(testsupport::DialogExpectations::shownMessages(),
              (std::vector<std::string>{kStoppedMessage}));
    // A post the job's end abandoned on its way may reach the storage a moment later.
    pumpFor(std::chrono::milliseconds(300));
    // A channel ends the job at its fourth refused post: its first went with
    // the policy the job was given, the three after it with fresh ones, each
    // under a new name. The other channel may not have got as far by then.
    const auto posts = requests(kStorage);
    EXPECT_GE(posts, 4u);
    EXPECT_LE(posts, 8u);
    std::set<std::string> keys;
    for (const auto& entry : server().requestLog().entriesFor(kStorage)) {
        keys.insert(valueOf(entry.form, "key"));
        // (a post that the job's end abandoned may still be unanswered, or cut
        // short in its body, which the storage refuses as malformed)
        EXPECT_TRUE(entry.status == 403 || entry.status == 0 || entry.status == 400) << entry.status;
    }
    EXPECT_EQ(keys.size(), posts);
    // The job's own request at its opening, then one for each refusal at least
    // (channels refused together share one).
    EXPECT_GE(requests(kSignature), 3u);
    expectEachRefusedPostAskedForAFreshPolicyAndName();

    // Nothing starts it again.
    pumpFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(requests(kStorage), posts);
    EXPECT_EQ(queueLines().size(), 2u);
    EXPECT_TRUE(server().model().registrations().empty());
    // A stopped job is not one still uploading.
    EXPECT_TRUE(activeFTPUploadWindow->Close());
    EXPECT_EQ(testsupport::DialogExpectations::shown().size(), 1u);
}

TEST_F(TransferFaults, AStorageRefusalGetsAFreshPolicyAndANewNameBeforeTheNextPost)
{
    struct Case {
        const char* what;
        std::function<void()> before;  // before the job starts
        std::function<void()> midway;  // once two of its images are registered
    };
    // Nothing here waits for a time-out: the answer to the policy's request
    // sends the refused image again.
    framework::Seams::instance().timeScale = 0.05;
    const Case cases[] = {
        // The channels move on by themselves: each one's first registration
        // is held, so that the policy runs out while six images still wait.
        {"a policy that runs out in the middle of the upload",
         [this] { server().injectFault(kNewUpload, Fault::held(), 3); },
         [this] {
             server().storagePolicy().passTime(std::chrono::hours(2));
             server().releaseHeld();
         }},
        {"a unique name the storage refuses as a key",
         [this] { server().injectFault(kUniqueName, Fault::withStatus(200, std::string(300, 'n')), 1); }, [] {}},
        {"a wrong signature from the login",
         [this] {
             // The main window lends the policy and signature its login got.
             framework::Window::create<WindowUpload>();
             ASSERT_TRUE(activeUploadWindow);
             activeUploadWindow->policy = server().storagePolicy().issue().policy;
             activeUploadWindow->signature = "bm90IHRoZSBzaWduYXR1cmU=";
         },
         [] {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().requestLog().clear();
        const auto registeredBefore = server().model().registrations().size();
        const auto storedBefore = server().objects().list().size();
        c.before();
        std::vector<std::shared_ptr<framework::FolderItem>> files;
        for (int i = 0; i < 9; ++i, ++n)
            files.push_back(image("renewed_" + std::to_string(n) + ".jpg", 700, n));
        const auto job = startJob(files);
        ASSERT_TRUE(pumpUntil([&] {
            return job->counter3 >= 2 || requests(kNewUpload) >= 3 || job->jobFinished || job->hasFailed();
        }));
        c.midway();
        ASSERT_TRUE(pumpUntil([&] { return job->jobFinished || job->hasFailed(); }, std::chrono::seconds(40)));
        EXPECT_FALSE(job->hasFailed());
        EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
        // Every image once; a refused post stored nothing.
        EXPECT_EQ(server().model().registrations().size(), registeredBefore + files.size());
        EXPECT_EQ(server().objects().list().size(), storedBefore + files.size());
        EXPECT_TRUE(queueLines().empty());
        const auto posts = server().requestLog().entriesFor(kStorage);
        EXPECT_TRUE(std::any_of(posts.begin(), posts.end(), [](const auto& p) { return p.status == 403 || p.status == 400; }))
            << "nothing was refused";
        expectEachRefusedPostAskedForAFreshPolicyAndName();
        EXPECT_TRUE(testsupport::DialogExpectations::shown().empty());
        if (activeUploadWindow)
            activeUploadWindow->Close();
    }
}

TEST_F(TransferFaults, ASlowDownOrARequestTimeOutFromTheStoragePassesLikeAServerError)
{
    for (const int status : {429, 408}) {
        SCOPED_TRACE(status);
        server().requestLog().clear();
        const auto registeredBefore = server().model().registrations().size();
        server().injectFault(kStorage, Fault::withStatus(status, "<Error><Code>SlowDown</Code></Error>"), 3);
        const auto job = startJob({image("slow_" + std::to_string(status) + ".jpg", 400, status)});
        ASSERT_TRUE(pumpUntil([&] { return job->jobFinished || job->hasFailed(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(job->hasFailed());
        EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
        // Each went again after the back-off under the image's one name, and
        // none asked for a fresh policy: only the job's own request at its opening.
        EXPECT_GE(requests(kStorage), 4u);
        std::set<std::string> keys;
        for (const auto& post : server().requestLog().entriesFor(kStorage))
            keys.insert(valueOf(post.form, "key"));
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_EQ(requests(kSignature), 1u);
        EXPECT_EQ(server().model().registrations().size(), registeredBefore + 1);
    }
}

TEST_F(TransferFaults, AnUnsuccessfulRegistrationRemovesNoQueueLine)
{
    server().injectFault(kNewUpload, Fault::withStatus(200, "UNSUCCESSFUL: try again"), 1);
    // The time-out counts from the registration's answer on.
    const auto job = listJob(images(1));
    patientRequests(*job);
    timeOutsOff(*job);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return requests(kNewUpload) == 1 && !job->channel(0).busy; }));
    EXPECT_EQ(queueLines().size(), 1u);
    EXPECT_EQ(job->counter3, 0);
    EXPECT_EQ(job->counter(), 0);
    EXPECT_EQ(job->LabelStatus()->Text(), "");

    // The time-out stores and registers it anew.
    job->channel(0).timeoutCheck->setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(requests(kUniqueName), 2u);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(TransferFaults, ALateSuccessAfterARestartRemovesNoLineOfAnImageNotStored)
{
    // One registration answers long after its channel's time-out sent the
    // image again: it is held until the channel has gone on to its next image.
    server().injectFault(kNewUpload, Fault::held(), 1);
    const auto files = images(6);
    const auto job = listJob(files);
    std::vector<std::string> lines;
    for (const auto& f : files)
        lines.push_back(job->queueLineFor(f->AbsolutePath()));
    // The slow registration waits for its channel's time-out, the only one
    // that runs: it is switched on once that registration is out.
    patientRequests(*job);
    timeOutsOff(*job);
    job->initialize();

    std::vector<std::string> lostLines;
    int slow = -1;
    int slowImage = -1;
    std::string slowName;
    bool released = false;
    const auto askedUnder = [&](const std::string& name) {
        const auto asked = server().requestLog().entriesFor(kNewUpload);
        return std::count_if(asked.begin(), asked.end(),
                             [&](const auto& ask) { return valueOf(ask.query, "newName") == name; });
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (slow < 0 && (slow = channelOfRegistration(*job, 0)) >= 0) {
                slowImage = job->channel(slow).imagePosition;
                slowName = job->channel(slow).uniqueName;
                job->channel(slow).timeoutCheck->setEnabled(true);
            }
            // Asked again once, it is answered; the held one goes on once
            // the channel works on another image.
            if (slow >= 0 && !released && askedUnder(slowName) >= 2)
                job->channel(slow).timeoutCheck->setEnabled(false);
            if (slow >= 0 && !released && job->channel(slow).imagePosition != slowImage) {
                released = true;
                job->channel(slow).timeoutCheck->setEnabled(true);
                server().releaseHeld();
            }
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
    // The time-out asked the slow registration again under the same name, and
    // the service's "registered already" counted: every image once, stored
    // once, and every registration names an image's own bytes. (Once the
    // service has answered the slow one too.)
    ASSERT_TRUE(pumpUntil([&] {
        const auto asked = server().requestLog().entriesFor(kNewUpload);
        return std::all_of(asked.begin(), asked.end(), [](const auto& ask) { return ask.status != 0; });
    }));
    const auto registrations = server().model().registrations();
    EXPECT_EQ(registrations.size(), files.size());
    EXPECT_EQ(server().objects().list().size(), files.size());
    EXPECT_EQ(requests(kUniqueName), files.size());
    EXPECT_EQ(requests(kNewUpload), files.size() + 1);
    for (const auto& f : files) {
        SCOPED_TRACE(f->Name());
        const auto r = std::find_if(registrations.begin(), registrations.end(),
                                    [&](const auto& reg) { return reg.fileName == f->Name(); });
        ASSERT_NE(r, registrations.end());
        EXPECT_EQ(std::count_if(registrations.begin(), registrations.end(),
                                [&](const auto& reg) { return reg.fileName == f->Name(); }),
                  1);
        EXPECT_EQ(server().objects().read(r->objectKey), readFile(f->AbsolutePath()));
    }
    EXPECT_TRUE(queueLines().empty());
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
}

TEST_F(TransferFaults, ALostRegistrationReplyIsAskedAgainUnderTheSameName)
{
    // The service registers the image, then the reply is lost: cut before a
    // byte of it, and cut after its headers.
    for (const Fault& lost : {Fault::closeBeforeHeaders(), Fault::closeAfterHeaders()}) {
        SCOPED_TRACE(static_cast<int>(lost.kind));
        const auto registeredBefore = server().model().registrations().size();
        const auto namesBefore = requests(kUniqueName);
        const auto postsBefore = requests(kStorage);
        const auto asksBefore = requests(kNewUpload);
        server().injectFault(kNewUpload, lost, 1);
        const auto job = listJob(images(3));
        // Only the channel whose reply is lost needs its time-out, switched
        // on once that registration is out.
        patientRequests(*job);
        timeOutsOff(*job);
        job->initialize();
        int lostOn = -1;
        ASSERT_TRUE(pumpUntil([&] {
            if (lostOn < 0 && (lostOn = channelOfRegistration(*job, asksBefore)) >= 0)
                job->channel(lostOn).timeoutCheck->setEnabled(true);
            return job->jobFinished;
        }, std::chrono::seconds(20)));
        EXPECT_EQ(server().model().registrations().size(), registeredBefore + 3);
        EXPECT_EQ(requests(kUniqueName), namesBefore + 3);
        EXPECT_EQ(requests(kStorage), postsBefore + 3);
        // One registration went twice, both times under its one name.
        const auto asks = server().requestLog().entriesFor(kNewUpload);
        ASSERT_EQ(asks.size(), asksBefore + 4);
        std::map<std::string, int> perName;
        for (std::size_t i = asksBefore; i < asks.size(); ++i)
            for (const auto& [key, value] : asks[i].query)
                if (key == "newName")
                    ++perName[value];
        EXPECT_EQ(perName.size(), 3u);
        EXPECT_TRUE(queueLines().empty());
        EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
    }
}

TEST_F(TransferFaults, ARegistrationIsJudgedByItsBodyWhateverItsStatus)
{
    struct Case {
        const char* what;
        Fault fault;
        bool countsAtOnce;
        std::size_t registrationsAsked;
    };
    // Two-minute time-outs take 2.4 s: only a registration refused on purpose is asked again.
    framework::Seams::instance().timeScale = 0.02;
    const Case cases[] = {
        // The service registered the image and says SUCCESS: it counts.
        {"SUCCESS with a server error", Fault::statusAfterService(500), true, 1},
        {"SUCCESS with a redirect", Fault::statusAfterService(302), true, 1},
        // A server error's own page, which registered nothing: the time-out
        // asks again under the same name, and that one counts.
        {"a server error's page", Fault::withStatus(500, "Internal Server Error"), false, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().requestLog().clear();
        const auto before = server().model().registrations().size();
        server().injectFault(kNewUpload, c.fault, 1);
        const auto job = listJob({image("judged_" + std::to_string(n) + ".jpg", 300, n)});
        ++n;
        // The time-out counts from the registration's answer on.
        patientRequests(*job);
        timeOutsOff(*job);
        job->initialize();
        ASSERT_TRUE(pumpUntil([&] { return requests(kNewUpload) >= 1 && !job->channel(0).busy; }));
        job->channel(0).timeoutCheck->setEnabled(true);
        pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(job->LabelStatus()->Text().empty(), !c.countsAtOnce) << job->LabelStatus()->Text();
        ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
        EXPECT_EQ(requests(kNewUpload), c.registrationsAsked);
        EXPECT_EQ(requests(kUniqueName), 1u);
        EXPECT_EQ(server().model().registrations().size(), before + 1);
        EXPECT_TRUE(queueLines().empty());
    }
}

TEST_F(TransferFaults, ANameTheServiceRefusesThreeTimesIsGivenUpForANewNameAndANewPost)
{
    // A refusal the program knows nothing of, four times in a row; each is
    // asked again at a time-out of 2.4 s.
    framework::Seams::instance().timeScale = 0.02;
    server().injectFault(kNewUpload, Fault::withStatus(200, "Error: could not register"), 4);
    const auto job = listJob(images(1));
    // The time-outs count from the first registration on.
    patientRequests(*job);
    timeOutsOff(*job);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return requests(kNewUpload) == 1; }));
    job->channel(0).timeoutCheck->setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(30)));
    std::vector<std::string> names;
    for (const auto& ask : server().requestLog().entriesFor(kNewUpload))
        names.push_back(valueOf(ask.query, "newName"));
    // Three times under the first name; then a new name and a new post, whose
    // first registration is refused once more and its second counts.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(names[2], names[0]);
    EXPECT_NE(names[3], names[0]);
    EXPECT_EQ(names[4], names[3]);
    EXPECT_EQ(requests(kUniqueName), 2u);
    EXPECT_EQ(requests(kStorage), 2u);
    const auto registrations = server().model().registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].newName, names[4]);
    EXPECT_TRUE(queueLines().empty());
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
}

TEST_F(TransferFaults, StorageServerErrorsAndCutsAreRetriedWithoutLimit)
{
    // Five passing failures in a row on one image; none of them a refusal.
    server().injectFault(kStorage, Fault::withStatus(500, "<Error><Code>InternalError</Code></Error>"), 2);
    server().injectFault(kStorage, Fault::closeBeforeHeaders(), 1);
    server().injectFault(kStorage, Fault::withStatus(503), 1);
    server().injectFault(kStorage, Fault::closeAfterHeaders(), 1);
    // Only the minute's timer sends the image again here.
    const auto job = listJob(images(1));
    patientRequests(*job);
    timeOutsOff(*job);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished || job->hasFailed(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(job->hasFailed());
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
    // (a storage cut after its headers may already say 204: stored)
    EXPECT_GE(requests(kStorage), 5u);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    // Every post went under the image's one name: a cut one that was stored
    // all the same was overwritten, not doubled.
    EXPECT_EQ(requests(kUniqueName), 1u);
    EXPECT_EQ(server().objects().list().size(), 1u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(TransferFaults, OnlyA204WithABlankBodyCountsAsStored)
{
    struct Case {
        int status;
        const char* body;
        bool registers;
    };
    const Case cases[] = {{200, "", false}, {204, " \r\n", true}, {201, "<PostResponse/>", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " '" + c.body + "'");
        server().requestLog().clear();
        server().injectFault(kStorage, Fault::withStatus(c.status, c.body), 1);
        const auto job = listJob({image("stored_" + std::to_string(n++) + ".jpg", 300)});
        // The time-out runs from the post's answer on: an image not counted
        // as stored goes again at it.
        patientRequests(*job);
        timeOutsOff(*job);
        job->initialize();
        ASSERT_TRUE(pumpUntil([&] {
            return requests(kStorage) == 1 && job->channel(0).stage != UploadChannel::Stage::Storing;
        }));
        job->channel(0).timeoutCheck->setEnabled(true);
        // Its registration goes once the job's lines are in the queue file,
        // however long the writer takes; the post again only at the time-out.
        ASSERT_TRUE(pumpUntil([&] { return requests(kNewUpload) > 0 || requests(kStorage) > 1; }));
        // (a 204 that carries a body leaves bytes the HTTP layer may read as a
        // broken reply to the next request, and send that once more)
        EXPECT_EQ(requests(kNewUpload) > 0 && requests(kStorage) == 1, c.registers) << "registered after the one post";
        // Either way the image is not left behind.
        ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
        EXPECT_FALSE(job->hasFailed());
    }
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(TransferFaults, AnImageThatCannotBeOpenedIsLeftQueuedAndItsChannelGoesOn)
{
    const auto files = images(9);
    const std::string secret = "secret bytes nobody queued";
    writeFile(home() / "secret.txt", secret);
    const auto job = listJob(files);
    std::vector<std::string> lines;
    for (const auto& f : files)
        lines.push_back(job->queueLineFor(f->AbsolutePath()));

    // Between the scan and the send: one image deleted, one replaced by a
    // link to another file, one grown past the limit, one made a folder;
    // all on channel 1 but the last.
    std::filesystem::remove(files[1]->AbsolutePath());
    std::filesystem::remove(files[4]->AbsolutePath());
    std::filesystem::create_symlink(home() / "secret.txt", files[4]->AbsolutePath());
    std::filesystem::resize_file(files[7]->AbsolutePath(), 28ULL * 1024 * 1024 + 1);
    std::filesystem::remove(files[2]->AbsolutePath());
    std::filesystem::create_directory(files[2]->AbsolutePath());
    job->initialize();

    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(20)));
    EXPECT_EQ(job->unreadableImages(), 4);
    EXPECT_EQ(server().model().registrations().size(), 5u);
    for (const auto& object : server().objects().list())
        EXPECT_NE(server().objects().read(object.key), secret);
    EXPECT_EQ(queueLines(), (std::vector<std::string>{lines[1], lines[2], lines[4], lines[7]}));
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload did not complete cleanly. 4 image(s) could not be read and stay queued.");
}

// A folder on a queued image's way that has become a link since leads to
// another folder's file of the same name: the image is left queued unread,
// like one swapped for a link itself.
TEST_F(TransferFaults, AnImageWhoseFolderBecameALinkIsLeftQueuedUnread)
{
    namespace fs = std::filesystem;
    fs::create_directories(pictures() / "shoot" / "day");
    fs::create_directories(home() / "private" / "day");
    const auto kept = image("kept.jpg", 300, 1);
    const auto moved = image("shoot/day/a.jpg", 300, 2);
    const std::string secret = "private bytes nobody queued";
    writeFile(home() / "private" / "day" / "a.jpg", secret);
    const auto job = listJob({kept, moved});
    const std::string line = job->queueLineFor(moved->AbsolutePath());
    fs::rename(pictures() / "shoot", pictures() / "shoot-gone");
    fs::create_directory_symlink(home() / "private", pictures() / "shoot");
    job->initialize();

    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(20)));
    EXPECT_EQ(job->unreadableImages(), 1);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    for (const auto& object : server().objects().list())
        EXPECT_NE(server().objects().read(object.key), secret);
    EXPECT_EQ(queueLines(), std::vector<std::string>{line});
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload did not complete cleanly. 1 image(s) could not be read and stay queued.");
}

TEST_F(TransferFaults, TheSizeSentIsTheOpenImagesEvenWhenThePathChangesAfterwards)
{
    const auto file = image("moving.jpg", 5000);
    const std::string bytes = readFile(file->AbsolutePath());
    // The unique name comes late; meanwhile the path is swapped for a link.
    server().injectFault(kUniqueName, Fault::delayed(std::chrono::milliseconds(300)), 1);
    writeFile(home() / "other.bin", std::string(100, 'x'));
    const auto job = startJob({file});
    ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == 1; }));
    std::filesystem::remove(file->AbsolutePath());
    std::filesystem::create_symlink(home() / "other.bin", file->AbsolutePath());

    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    const auto registrations = server().model().registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].fileSize, bytes.size());
    EXPECT_EQ(server().objects().read(registrations[0].objectKey), bytes);
}

TEST_F(TransferFaults, AfterACancelNothingMoreIsPostedOrRegistered)
{
    // Unique names on their way when the row is cancelled: until the
    // service has all three, no event runs, so none of their replies is read
    // before the cancel (nor do they end by their own time-out first).
    server().injectFault(kUniqueName, Fault::delayed(std::chrono::milliseconds(300)), 3);
    const auto job = listJob(images(3));
    patientRequests(*job);
    job->initialize();
    ASSERT_TRUE(testsupport::waitWithoutEvents([&] { return requests(kUniqueName) == 3; }));
    const auto lines = queueLines();
    job->cancelJob();
    pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(requests(kStorage), 0u);
    EXPECT_EQ(requests(kNewUpload), 0u);
    EXPECT_EQ(queueLines(), lines);

    // A registration that reached the service before the cancel: its late
    // reply changes nothing here.
    // (The cancel is what stops this job: none of its time-outs runs.) Once
    // it is out, no event runs until the service has it.
    server().injectFault(kNewUpload, Fault::delayed(std::chrono::milliseconds(300)), 1);
    const auto second = listJob(images(1));
    patientRequests(*second);
    timeOutsOff(*second);
    second->initialize();
    ASSERT_TRUE(pumpUntil([&] { return second->channel(0).stage == UploadChannel::Stage::Registering; }));
    ASSERT_TRUE(testsupport::waitWithoutEvents([&] { return requests(kNewUpload) == 1; }));
    const auto queued = queueLines();
    second->cancelJob();
    pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(queueLines(), queued);
    EXPECT_EQ(second->counter3, 0);
    EXPECT_EQ(second->LabelStatus()->Text(), "");
    EXPECT_EQ(requests(kNewUpload), 1u);
    EXPECT_EQ(requests(kUniqueName), 4u);
}

TEST_F(TransferFaults, AJobThatFailsItsStartCheckStaysIdleTimeOutsIncluded)
{
    struct Case {
        const char* what;
        void (*spoil)(CCFTPUpload&);
    };
    const Case cases[] = {
        {"no event name", [](CCFTPUpload& j) { j.eventName.clear(); }},
        {"no account", [](CCFTPUpload& j) { j.accountNo.clear(); }},
        {"event 0", [](CCFTPUpload& j) { j.eventId = 0; }},
    };
    std::vector<std::shared_ptr<CCFTPUpload>> jobs;
    for (const Case& c : cases) {
        const auto job = listJob(images(2));
        c.spoil(*job);
        job->initialize();
        // Also the switch the queue of waiting jobs uses.
        job->enableAndDisableTimeoutCheckTimers(static_cast<std::int32_t>(activeFTPUploadWindow->groupCCFTPUpload.size() - 1),
                                                "Enable");
        jobs.push_back(job);
    }
    // Two time-out periods.
    pumpFor(std::chrono::milliseconds(2600));
    EXPECT_EQ(requests(kUniqueName), 0u);
    EXPECT_EQ(requests(kStorage), 0u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(jobs[i]->isInitialized);
        EXPECT_EQ(jobs[i]->channel(0).stage, UploadChannel::Stage::Idle);
        jobs[i]->ResumeUpload();
    }
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(requests(kUniqueName), 0u);
}
