// The uploads window and its rows: layout, shading, scrolling, the cancel
// button, the close question, the queue of waiting jobs, restarts.

#include "framework/Canvas.h"
#include "framework/DialogAnswer.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/MenuItem.h"
#include "framework/MessageDialogButton.h"
#include "framework/ProgressBar.h"
#include "framework/ScrollBar.h"
#include "framework/Seams.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "shell/MenuBar1.h"
#include "shell/OpenWindows.h"
#include "standin/FaultPlan.h"
#include "standin/RequestPaths.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QWidget>

using framework::DialogAnswer;
using testsupport::DialogExpectations;
using testsupport::JobsFixture;
using testsupport::pumpFor;
using testsupport::pumpUntil;

namespace {

constexpr const char* kUniqueName = "/gallery/event_handler/getUniqueFileName";
constexpr const char* kStorage = "/";

std::vector<int> tops(const WindowFTPUpload& window)
{
    std::vector<int> out;
    for (const auto& job : window.groupCCFTPUpload)
        out.push_back(job->Top());
    return out;
}

std::vector<int> shades(const WindowFTPUpload& window)
{
    std::vector<int> out;
    for (const auto& job : window.groupCCFTPUpload)
        out.push_back(job->bgColor);
    return out;
}

} // namespace

class JobsWindow : public JobsFixture {};

TEST_F(JobsWindow, RowsGoOneUnderAnotherAlternatelyShaded)
{
    const auto window = this->window();
    ASSERT_TRUE(window);
    const int expectedHeights[] = {86, 172, 258};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(listJob(images(1)));
        EXPECT_EQ(window->UploadProgressCanvas->Height(), expectedHeights[k]);
        EXPECT_EQ(window->ScrollBarUploads->Maximum(), 86 * k);
    }
    EXPECT_EQ(tops(*window), (std::vector<int>{0, 86, 172}));
    EXPECT_EQ(shades(*window), (std::vector<int>{0, 1, 0}));

    // The second row is drawn shaded, the first white.
    const QImage first = window->groupCCFTPUpload[0]->widget()->grab().toImage();
    const QImage second = window->groupCCFTPUpload[1]->widget()->grab().toImage();
    EXPECT_EQ(first.pixelColor(5, 80).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(second.pixelColor(5, 80).rgb() & 0xFFFFFF, 0xEDF3FEu);
}

TEST_F(JobsWindow, ARowHoldsItsNineteenControlsInTheirDesignState)
{
    const auto job = listJob(images(1));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Width(), 300);
    EXPECT_EQ(job->Height(), 86);
    std::vector<std::string> names;
    for (const auto& control : job->controls())
        names.push_back(control->Name());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "uploadProgressBar", "HTTPSocketUploadImage", "LabelEventName", "LabelColName", "LabelStatus",
                         "HTTPSocketUploadImage1", "HTTPSocketUploadImage2", "HTTPSocketSignature",
                         "HTTPSocketDebugSignature", "HTTPSocketAfterUploadImage", "HTTPSocketAfterUploadImage1",
                         "HTTPSocketAfterUploadImage2", "HTTPSocketGetFileName", "HTTPSocketGetFileName1",
                         "HTTPSocketGetFileName2", "TimeoutCheck", "TimeoutCheck1", "TimeoutCheck2", "CanvasCancel"}));
    EXPECT_EQ(job->LabelEventName()->Text(), "Event Name: ");
    EXPECT_EQ(job->LabelColName()->Text(), "Collection Name: ");
    EXPECT_EQ(job->LabelStatus()->Text(), "");
    EXPECT_EQ(job->uploadProgressBar()->Value(), 0);
    EXPECT_EQ(job->uploadProgressBar()->Maximum(), 100);
    for (const auto& timer : {job->TimeoutCheck(), job->TimeoutCheck1(), job->TimeoutCheck2()}) {
        EXPECT_EQ(timer->Mode(), framework::Timer::ModeOff);
        EXPECT_EQ(timer->Period(), 120000);
    }
    EXPECT_EQ(job->HTTPSocketSignature()->ConnectionType(), 2);
    EXPECT_TRUE(job->HTTPSocketSignature()->Secure());
    EXPECT_EQ(job->HTTPSocketGetFileName2()->Address(), "");
    EXPECT_EQ(job->HTTPSocketGetFileName2()->Port(), 0);
    EXPECT_EQ(job->CanvasCancel()->HelpTag(), "Cancel");
    EXPECT_EQ((std::vector<int>{job->counter(), job->counter1(), job->counter2(), job->counter3}),
              (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(JobsWindow, CancelHidesTheRowAndMovesTheRowsBelowUpWithTheirShadingSwitched)
{
    const auto window = this->window();
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(listJob(images(1)));
    const auto first = window->groupCCFTPUpload[0];
    const auto second = window->groupCCFTPUpload[1];
    const auto third = window->groupCCFTPUpload[2];

    DialogExpectations::answer(DialogAnswer::no());
    second->CanvasCancel_MouseDown(5, 5);
    EXPECT_EQ(window->groupCCFTPUpload.size(), 3u);

    DialogExpectations::answer(DialogAnswer::yes());
    EXPECT_FALSE(second->CanvasCancel_MouseDown(5, 5));
    EXPECT_EQ(DialogExpectations::shownMessages(),
              (std::vector<std::string>{"Are you sure you want to cancel this upload?",
                                        "Are you sure you want to cancel this upload?"}));
    EXPECT_FALSE(second->Visible());
    EXPECT_EQ(second->Top(), -500);
    EXPECT_TRUE(second->isCancelled());
    EXPECT_EQ(window->groupCCFTPUpload, (std::vector<std::shared_ptr<CCFTPUpload>>{first, third}));
    EXPECT_EQ(tops(*window), (std::vector<int>{0, 86}));
    EXPECT_EQ(shades(*window), (std::vector<int>{0, 1}));

    // A new job goes under the rows still shown.
    const auto fourth = listJob(images(1));
    EXPECT_EQ(fourth->Top(), 172);
    EXPECT_EQ(fourth->bgColor, 0);
}

TEST_F(JobsWindow, CancelStopsARunningJobForGoodAndKeepsItsImagesQueued)
{
    // Two-minute time-outs take 1.2 s.
    framework::Seams::instance().timeScale = 0.01;
    const auto finished = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return finished->jobFinished; }));
    // The running job's unique names never come back (nor is their
    // connection dropped, which would send them again on a new one).
    server().injectFault(kUniqueName, standin::Fault::noAnswer(), 3);
    const auto files = images(3);
    const auto running = listJob(files);
    // The job's own policy request has ended before the job starts, and its
    // names are not given up before they reach the service.
    ASSERT_TRUE(pumpUntil([&] { return !running->HTTPSocketSignature()->isBusy(); }));
    patientRequests(*running);
    const auto names = requests(kUniqueName);
    running->initialize();
    // Until the service has the three names, no event runs: no time-out of
    // the job sends anything before the cancel, and the count below holds
    // every request sent before it.
    ASSERT_TRUE(testsupport::waitWithoutEvents([&] { return requests(kUniqueName) == names + 3; }));

    DialogExpectations::answer(DialogAnswer::yes());
    running->CanvasCancel_MouseDown(1, 1);
    EXPECT_EQ(activeFTPUploadWindow->groupCCFTPUpload.size(), 1u);
    const std::size_t before = server().requestLog().entries().size();
    // Two time-out periods: nothing restarts it.
    pumpFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(server().requestLog().entries().size(), before);
    EXPECT_EQ(queueLines().size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(running->channel(k).timeoutCheck->isRunning());

    // A finished row goes without a question; the last row closes the window.
    finished->CanvasCancel_MouseDown(1, 1);
    EXPECT_FALSE(activeFTPUploadWindow);
}

TEST_F(JobsWindow, ClosingWhileJobsAreUnfinishedAsksFirst)
{
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(2000)), 1);
    const auto job = startJob(images(1));
    const auto window = activeFTPUploadWindow;
    ASSERT_TRUE(window);
    EXPECT_FALSE(FileClearQueue()->AutoEnable());
    EXPECT_FALSE(FileLoginToVenmarchPlinthway()->AutoEnable());

    DialogExpectations::answer(DialogAnswer::press(framework::MessageDialogButtonRole::Alternate));
    EXPECT_FALSE(window->Close());
    ASSERT_EQ(DialogExpectations::shown().size(), 1u);
    const auto& question = DialogExpectations::shown()[0];
    EXPECT_EQ(question.message, "It seems there are few jobs still uploading. Are you sure you want to close?");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(question.icon, framework::DialogIcon::Caution);
    EXPECT_EQ(activeFTPUploadWindow, window);
    EXPECT_FALSE(job->hasStopped());

    DialogExpectations::answer(DialogAnswer::press(framework::MessageDialogButtonRole::Action));
    EXPECT_TRUE(window->Close());
    EXPECT_FALSE(activeFTPUploadWindow);
    EXPECT_TRUE(FileClearQueue()->AutoEnable());
    EXPECT_TRUE(FileLoginToVenmarchPlinthway()->AutoEnable());
    // The job's logic outlives its row.
    EXPECT_TRUE(job->LabelStatus()->isGone());
    EXPECT_TRUE(job->uploadProgressBar()->isGone());
    EXPECT_TRUE(job->CanvasCancel()->isGone());
    EXPECT_EQ(queueLines().size(), 1u);
}

TEST_F(JobsWindow, ClosingWithEveryJobFinishedAsksNothing)
{
    const auto job = startJob(images(2));
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_TRUE(activeFTPUploadWindow->Close());
    EXPECT_TRUE(DialogExpectations::shown().empty());
}

TEST_F(JobsWindow, ScrollingMovesTheRowsAndTheDisabledBarBringsThemBack)
{
    const auto window = this->window();
    for (int k = 0; k < 4; ++k)
        listJob(images(1));
    ASSERT_EQ(window->ScrollBarUploads->Maximum(), 258);
    EXPECT_FALSE(window->ScrollBarUploads->Enabled());

    window->ScrollBarUploads->setEnabled(true);
    window->ScrollBarUploads->setValue(86);
    EXPECT_EQ(tops(*window), (std::vector<int>{-86, 0, 86, 172}));
    EXPECT_FALSE(window->ScrollBarUploads_MouseWheel(0, 0, 0, -86));
    EXPECT_EQ(tops(*window), (std::vector<int>{0, 86, 172, 258}));

    window->ScrollBarUploads->setValue(86);
    window->ScrollBarUploads->setEnabled(false);
    window->ScrollBarUploads_MouseWheel(0, 0, 0, 3);
    EXPECT_EQ(window->ScrollBarUploads->Value(), 0);
    EXPECT_EQ(tops(*window), (std::vector<int>{0, 86, 172, 258}));

    window->setMaxHeight(400);
    window->setHeight(200);
    EXPECT_EQ(window->MaxHeight(), 321);
}

TEST_F(JobsWindow, WaitingJobsStartOneAfterAnotherAsEachCompletes)
{
    const auto window = this->window();
    std::vector<std::shared_ptr<CCFTPUpload>> jobs;
    for (int k = 0; k < 3; ++k)
        jobs.push_back(listJob(images(2), {.catId = kCategory, .catsFromFolders = true}));
    // What the folder-name launch does once every folder has its job.
    jobs[0]->initialize();
    jobs[0]->enableAndDisableTimeoutCheckTimers(0, "Enable");
    EXPECT_FALSE(jobs[1]->isInitialized);

    std::vector<int> startedWhileRunning;
    ASSERT_TRUE(pumpUntil([&] {
        for (int k = 0; k < 3; ++k)
            if (jobs[static_cast<std::size_t>(k)]->isInitialized && !jobs[static_cast<std::size_t>(k)]->jobFinished)
                for (int other = k + 1; other < 3; ++other)
                    if (jobs[static_cast<std::size_t>(other)]->isInitialized)
                        startedWhileRunning.push_back(other);
        return jobs[2]->jobFinished;
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(startedWhileRunning.empty());
    for (const auto& job : jobs) {
        EXPECT_TRUE(completed(*job));
        EXPECT_FALSE(job->TimeoutCheck()->isRunning());
    }
    EXPECT_EQ(server().model().registrations().size(), 6u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(JobsWindow, TimerSwitchesActOnTheJobAtTheIndex)
{
    const auto window = this->window();
    const auto a = listJob(images(1));
    const auto b = listJob(images(1));
    a->enableAndDisableTimeoutCheckTimers(1, "Enable");
    EXPECT_EQ(b->TimeoutCheck1()->Mode(), framework::Timer::ModeMultiple);
    EXPECT_EQ(a->TimeoutCheck1()->Mode(), framework::Timer::ModeOff);
    a->enableAndDisableTimeoutCheckTimers(1, "Disable");
    a->enableAndDisableTimeoutCheckTimers(1, "Enable");
    EXPECT_FALSE(b->TimeoutCheck2()->isRunning());
    a->enableAndDisableTimeoutCheckTimers(7, "Enable");
    a->enableAndDisableTimeoutCheckTimers(0, "Toggle");
    EXPECT_EQ(a->TimeoutCheck()->Mode(), framework::Timer::ModeOff);
}

TEST_F(JobsWindow, ResumeSendsEachChannelsImageAgainOrCompletes)
{
    // No name comes back, nor is a connection dropped: a request dropped on
    // a kept-alive connection goes once more, which would count as another.
    server().injectFault(kUniqueName, standin::Fault::noAnswer(), 20);
    const auto job = startJob(images(7));
    ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == 3; }));
    job->counter() = 6;
    job->counter1() = 7;
    job->counter2() = 5;
    job->counter3 = 5;
    const std::uint64_t attempts[] = {job->channel(0).attempt, job->channel(1).attempt, job->channel(2).attempt};
    EXPECT_FALSE(job->ResumeUpload());
    ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == 5; }));
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requests(kUniqueName), 5u);
    // Channel 1 has no image left and is left alone.
    EXPECT_GT(job->channel(0).attempt, attempts[0]);
    EXPECT_EQ(job->channel(1).attempt, attempts[1]);
    EXPECT_GT(job->channel(2).attempt, attempts[2]);
    EXPECT_EQ((std::vector<int>{job->counter(), job->counter1(), job->counter2(), job->counter3}),
              (std::vector<int>{6, 7, 5, 5}));

    job->counter3 = 7;
    EXPECT_FALSE(job->ResumeUpload());
    EXPECT_TRUE(completed(*job));
    EXPECT_EQ(requests(kUniqueName), 5u);
}

TEST_F(JobsWindow, ASilentChannelIsSentAgainAfterItsTimeOut)
{
    // Two minutes become 1.2 s.
    framework::Seams::instance().timeScale = 0.01;
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(3000)), 1);
    const auto job = startJob(images(1));
    ASSERT_TRUE(job->TimeoutCheck()->isRunning());
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(requests(kUniqueName), 2u);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    EXPECT_FALSE(job->TimeoutCheck()->isRunning());
}

TEST_F(JobsWindow, ATimeOutCountsFromTheChannelsLastProgress)
{
    framework::Seams::instance().timeScale = 0.01;
    // The storage post hangs as a slow line would, for as long as the test runs.
    server().injectFault(kStorage, standin::Fault::noAnswer(), 1);
    const auto job = listJob(images(1));
    // The held post must outlast the channel's time-out, not end by the request's own.
    patientRequests(*job);
    // The time-out under test counts from the post: a loaded machine may
    // take longer than its scaled period to get the name.
    job->channel(0).timeoutCheck->setEnabled(false);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return job->channel(0).stage == UploadChannel::Stage::Storing; }));
    job->channel(0).timeoutCheck->setEnabled(true);
    // Bytes keep going out for twice the time-out: no restart.
    for (int i = 0; i < 25; ++i) {
        job->HTTPSocketUploadImage()->SendProgress(100 * i, 10000);
        pumpFor(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(requests(kUniqueName), 1u);
    EXPECT_EQ(requests(kStorage), 1u);
    // Then silence: the image goes again, under the same name, so the
    // storage ends up with one object.
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(requests(kUniqueName), 1u);
    EXPECT_EQ(requests(kStorage), 2u);
    EXPECT_EQ(server().objects().list().size(), 1u);
}

TEST_F(JobsWindow, TheConnectivityCheckMarksAnOutageAndRestartsTheJobsAfterIt)
{
    // The check runs every second and gives up after 100 ms of silence.
    framework::Seams::instance().timeScale = 0.1;
    const auto window = this->window(true);
    // The job's three unique-name requests fail after half a second, and the
    // next two probes meet a silent service.
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(500)), 3);
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(2500)), 2);
    const auto job = startJob(images(3));
    // Only the restart can take the images up again.
    for (int k = 0; k < 3; ++k)
        job->channel(k).timeoutCheck->setEnabled(false);
    ASSERT_TRUE(pumpUntil([&] { return window->connectionBoke; }));
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(60)));
    EXPECT_FALSE(window->connectionBoke);
    EXPECT_EQ(server().model().registrations().size(), 3u);
    EXPECT_EQ(requests(kStorage), 3u);
    EXPECT_TRUE(queueLines().empty());

    // With every job finished the check sends nothing.
    const auto before = requests(kUniqueName);
    pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(requests(kUniqueName), before);
}

TEST_F(JobsWindow, TheRestartAfterAnOutageContinuesEachChannelFromItsStage)
{
    framework::Seams::instance().timeScale = 0.01;
    // One post hangs with all its bytes sent, until its channel's time-out
    // gives it up; one registration reply is lost after the service
    // registered the image.
    server().injectFault(kStorage, standin::Fault::noAnswer(), 1);
    server().injectFault(std::string(standin::paths::kNewUpload), standin::Fault::closeAfterHeaders(), 1);
    const auto job = listJob(images(2));
    // Nothing but the restart moves the channels on, nor ends the hanging post.
    patientRequests(*job);
    for (int k = 0; k < 2; ++k)
        job->channel(k).timeoutCheck->setEnabled(false);
    job->initialize();
    const auto find = [&](UploadChannel::Stage stage) {
        for (int k = 0; k < 2; ++k)
            if (job->channel(k).stage == stage)
                return k;
        return -1;
    };
    ASSERT_TRUE(pumpUntil([&] { return find(UploadChannel::Stage::Stored) >= 0 && find(UploadChannel::Stage::Storing) >= 0; }));
    const int storing = find(UploadChannel::Stage::Storing);
    const int stored = find(UploadChannel::Stage::Stored);
    const auto postAttempt = job->channel(storing).attempt;
    const std::string storedName = job->channel(stored).uniqueName;
    const auto names = requests(kUniqueName);
    const auto posts = requests(kStorage);

    window()->connectionBoke = true;
    job->ResumeUpload();
    // The post still under way runs on; the stored image is registered again
    // under its name, with no new name and no new post.
    EXPECT_EQ(job->channel(storing).stage, UploadChannel::Stage::Storing);
    EXPECT_EQ(job->channel(storing).attempt, postAttempt);
    EXPECT_EQ(job->channel(stored).stage, UploadChannel::Stage::Registering);
    EXPECT_EQ(job->channel(stored).uniqueName, storedName);
    ASSERT_TRUE(pumpUntil([&] { return job->channel(stored).stage != UploadChannel::Stage::Registering; }));
    EXPECT_EQ(requests(kUniqueName), names);
    EXPECT_EQ(requests(kStorage), posts);
    EXPECT_EQ(server().model().registrations().size(), 1u);

    // The hanging post's own time-out sends it again in the end, and its image goes once.
    job->channel(storing).timeoutCheck->setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(20)));
    EXPECT_EQ(server().model().registrations().size(), 2u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(JobsWindow, TimeOutsRunWhileTheConnectionIsMarkedBroken)
{
    // Two-minute time-outs take 1.2 s.
    framework::Seams::instance().timeScale = 0.01;
    const auto window = this->window();
    window->connectionBoke = true;
    // The registration's reply is lost; nothing but the time-out asks again.
    // It runs from the registration on: before, a loaded machine's slow
    // connection could time the post out and send it twice.
    server().injectFault(std::string(standin::paths::kNewUpload), standin::Fault::closeAfterHeaders(), 1);
    const auto job = listJob(images(1));
    patientRequests(*job);
    job->channel(0).timeoutCheck->setEnabled(false);
    job->initialize();
    ASSERT_TRUE(pumpUntil([&] { return requests(standin::paths::kNewUpload) == 1; }));
    job->channel(0).timeoutCheck->setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(20)));
    EXPECT_TRUE(window->connectionBoke);
    EXPECT_EQ(server().model().registrations().size(), 1u);
    EXPECT_EQ(requests(kStorage), 1u);
    EXPECT_TRUE(queueLines().empty());
}

TEST_F(JobsWindow, ARegistrationRestartsTheConnectivityCountdown)
{
    // The check comes every second.
    framework::Seams::instance().timeScale = 0.1;
    const auto window = this->window(true);
    using Clock = std::chrono::system_clock;
    std::vector<Clock::time_point> ticks;
    window->TimerCheckInternetConnection->Action.connect([&] { ticks.push_back(Clock::now()); });
    // Right after a tick, an image whose registration is answered 400 ms
    // late: the old beat would come some 200 to 500 ms after that answer.
    ASSERT_TRUE(pumpUntil([&] { return !ticks.empty(); }));
    const auto delay = std::chrono::milliseconds(400);
    server().injectFault(std::string(standin::paths::kNewUpload), standin::Fault::delayed(delay), 1);
    const auto job = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    const auto asked = server().requestLog().entriesFor(std::string(standin::paths::kNewUpload));
    ASSERT_EQ(asked.size(), 1u);
    const auto answered = asked[0].received + delay;
    ASSERT_TRUE(pumpUntil([&] { return ticks.back() > answered + std::chrono::milliseconds(50); }));
    const auto next = std::find_if(ticks.begin(), ticks.end(),
                                   [&](Clock::time_point t) { return t > answered + std::chrono::milliseconds(50); });
    ASSERT_NE(next, ticks.end());
    // The next tick comes a whole period after the registration.
    EXPECT_GE(*next - answered, std::chrono::milliseconds(1000) - std::chrono::milliseconds(50));
}

TEST_F(JobsWindow, ASlowServiceFreezesNothingAndItsLostRepliesAreAskedAgain)
{
    // The check every 500 ms, giving up after 50 ms of silence; time-outs
    // 6 s. (A smaller scale makes the check's period and the requests' own
    // time-out shorter than a loaded machine takes to set up a connection.)
    framework::Seams::instance().timeScale = 0.05;
    const auto window = this->window(true);
    // Every reply 1.5 s late at this scale; three registration replies lost.
    server().setReplyDelay(std::chrono::milliseconds(75));
    server().injectFault(std::string(standin::paths::kNewUpload), standin::Fault::closeAfterHeaders(), 3);
    const auto files = images(7);
    const auto job = startJob(files);
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }, std::chrono::seconds(60)));
    EXPECT_EQ(server().model().registrations().size(), files.size());
    EXPECT_EQ(requests(kStorage), files.size());
    EXPECT_TRUE(queueLines().empty());
    EXPECT_EQ(job->LabelStatus()->Text(), "Upload Completed");
}

TEST_F(JobsWindow, AJobWithoutAMainWindowFetchesItsOwnPolicy)
{
    struct Case {
        const char* reply;
        const char* policy;
        const char* signature;
    };
    ASSERT_TRUE(window());
    const Case cases[] = {
        {"POLICY<sp>SIGNATURE\n", "POLICY", "SIGNATURE"},
        {"P<sp>S<sp>extra", "P", "S"},
        {"no separator", "old-policy", "old-signature"},
        {"", "old-policy", "old-signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server().injectFault(std::string(standin::paths::kGetSignature), standin::Fault::withStatus(200, c.reply), 1);
        const auto before = requests(standin::paths::kGetSignature);
        auto job = std::make_shared<CCFTPUpload>();
        job->policy = "old-policy";
        job->signature = "old-signature";
        activeFTPUploadWindow->groupCCFTPUpload.push_back(job);
        activeFTPUploadWindow->appendCCFTPUploadToWindow();
        ASSERT_TRUE(pumpUntil([&] {
            return requests(standin::paths::kGetSignature) == before + 1 && !job->HTTPSocketSignature()->isBusy();
        }));
        EXPECT_EQ(job->policy, c.policy);
        EXPECT_EQ(job->signature, c.signature);
    }
}

TEST_F(JobsWindow, AJobsOwnSignatureRequestTheServiceNeverAnswersEndsAtItsTimeOut)
{
    server().injectFault(std::string(standin::paths::kGetSignature), standin::Fault::noAnswer(), 1);
    const auto job = listJob(images(1));
    ASSERT_TRUE(job->HTTPSocketSignature());
    ASSERT_TRUE(job->HTTPSocketSignature()->isBusy());
    ASSERT_TRUE(pumpUntil([&] { return !job->HTTPSocketSignature()->isBusy(); }));
    EXPECT_EQ(job->HTTPSocketSignature()->ErrorCode(), framework::HTTPSocket::ErrorTimedOut);
}
