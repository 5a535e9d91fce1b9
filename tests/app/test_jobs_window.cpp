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
#include "framework/Settings.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "standin/FaultPlan.h"
#include "standin/RequestPaths.h"
#include "support/DialogExpectations.h"
#include "support/JobsFixture.h"
#include "support/LoopbackListener.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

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

// The stand-in's storage on a slow line: it takes small posts at once and
// reads a large one a little at a time, until told to read at full speed.
// A small post it has read goes into the stand-in's store; every post read
// to its end gets the storage's 204. It notes how far each large post came
// before its connection closed.
class SlowStorage final {
public:
    struct LargePost final {
        std::size_t announced = 0;
        std::size_t received = 0;
        bool complete = false;  // read to its end and answered
        bool cut = false;       // the connection closed before its end
    };

    SlowStorage(std::size_t largeFrom, standin::ObjectStore& objects) : largeFrom_(largeFrom), objects_(objects)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window, so that the sender waits for the reader.
        const int window = 16 * 1024;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SlowStorage()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    SlowStorage(const SlowStorage&) = delete;
    SlowStorage& operator=(const SlowStorage&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void readAtFullSpeed() { fullSpeed_ = true; }
    std::vector<LargePost> largePosts() const
    {
        std::lock_guard lock(mutex_);
        return large_;
    }
    // Posts read to their end and answered, small or large.
    std::size_t completed() const
    {
        std::lock_guard lock(mutex_);
        return completed_;
    }

private:
    void serve()
    {
        std::vector<std::thread> connections;
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                connections.emplace_back([this, connection] {
                    while (answer(connection)) {
                    }
                    ::close(connection);
                });
        }
        for (auto& t : connections)
            t.join();
    }

    // Reads up to `wanted` bytes into `data`; false once the peer closed or the server stops.
    bool receive(int connection, std::string& data, std::size_t wanted)
    {
        while (!stopping_) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            char chunk[65536];
            const ssize_t got = ::recv(connection, chunk, std::min(sizeof chunk, wanted), 0);
            if (got <= 0)
                return false;
            data.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        return false;
    }

    // One request of a kept-alive connection; false when none more comes.
    bool answer(int connection)
    {
        std::string data;
        std::size_t headEnd = std::string::npos;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!receive(connection, data, 65536))
                return false;
        const std::string head = data.substr(0, headEnd);
        const auto at = head.find("Content-Length: ");
        const std::size_t announced =
            at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 16, nullptr, 10);
        std::size_t received = data.size() - headEnd - 4;
        const bool large = announced >= largeFrom_;
        std::size_t index = 0;
        if (large) {
            std::lock_guard lock(mutex_);
            index = large_.size();
            large_.push_back({announced, received});
        }
        std::string body = data.substr(headEnd + 4);
        while (received < announced) {
            std::string piece;
            const bool slow = large && !fullSpeed_;
            if (!receive(connection, large ? piece : body, slow ? 4096 : 65536)) {
                if (large) {
                    std::lock_guard lock(mutex_);
                    large_[index].cut = true;
                }
                return false;
            }
            received = large ? received + piece.size() : body.size();
            if (large) {
                std::lock_guard lock(mutex_);
                large_[index].received = received;
            }
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!large)
            store(body);
        const std::string reply = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n";
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        std::lock_guard lock(mutex_);
        ++completed_;
        if (large)
            large_[index].complete = true;
        return true;
    }

    // The form's file under the form's key, for the registration that follows.
    void store(const std::string& form)
    {
        const std::string keyField = "name=\"key\"\r\n\r\n";
        const std::string fileStart = "Content-Transfer-Encoding: binary\r\n\r\n";
        const auto key = form.find(keyField);
        const auto file = form.find(fileStart);
        const auto fileEnd = form.rfind("\r\n--");
        if (key == std::string::npos || file == std::string::npos || fileEnd == std::string::npos || fileEnd < file)
            return;
        const auto keyStart = key + keyField.size();
        const auto dataStart = file + fileStart.size();
        (void)objects_.put(form.substr(keyStart, form.find("\r\n", keyStart) - keyStart),
                           form.substr(dataStart, fileEnd - dataStart), "image/jpeg");
    }

    const std::size_t largeFrom_;
    standin::ObjectStore& objects_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> fullSpeed_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<LargePost> large_;
    std::size_t completed_ = 0;
};


// The service's web endpoint holding every request until the test lets it
// answer (each with a unique name), or at most ten seconds, after which it
// cuts the connections still held; it counts the requests it holds whose
// client still waits.
class HeldService final {
public:
    HeldService()
    {
        int port = 0;
        listener_ = testsupport::loopbackListener(port, 16);
        port_ = port;
        thread_ = std::thread([this] { serve(); });
    }
    ~HeldService()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int holding() const { return holding_; }
    void release() { released_ = true; }

private:
    void serve()
    {
        std::vector<std::thread> connections;
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                connections.emplace_back([this, connection] {
                    while (answer(connection)) {
                    }
                    ::close(connection);
                });
        }
        for (auto& t : connections)
            t.join();
    }

    // One request of a kept-alive connection; false when the connection ends.
    bool answer(int connection)
    {
        std::string data;
        char chunk[4096];
        while (data.find("\r\n\r\n") == std::string::npos) {
            if (stopping_)
                return false;
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            data.append(chunk, static_cast<std::size_t>(got));
        }
        ++holding_;
        const auto cutAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool clientWaits = true;
        while (!released_ && clientWaits && !stopping_ && std::chrono::steady_clock::now() < cutAt) {
            pollfd readable{connection, POLLIN, 0};
            // A request has no body here: anything readable is the client's close.
            clientWaits = ::poll(&readable, 1, 10) <= 0;
        }
        --holding_;
        if (!released_ || !clientWaits)
            return false;
        const std::string name = "Gat" + std::to_string(100000 + ++answered_);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                  + std::to_string(name.size()) + "\r\n\r\n" + name;
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> released_{false};
    std::atomic<int> holding_{0};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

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

// A cancel ends the requests under way themselves: the post still going
// into storage is cut before its end, nothing is stored after the cancel,
// and the queue file keeps every line of the job.
TEST_F(JobsWindow, CancelCutsThePostUnderWaySoNothingIsStoredAfterIt)
{
    SlowStorage storage(1024 * 1024, server().objects());
    ::setenv("PLINTHWAY_STORAGE_URL", storage.url().c_str(), 1);
    framework::Settings::reload();
    // A finished row keeps the window open once the cancelled one goes.
    const auto finished = startJob({image("first.jpg", 2048, 9)});
    ASSERT_TRUE(pumpUntil([&] { return finished->jobFinished; }));

    // One channel's registration is out, held by the service; the other's
    // post trickles into storage.
    const std::string registration(standin::paths::kNewUpload);
    server().injectFault(registration, standin::Fault::noAnswer(std::chrono::milliseconds(20000)), 1);
    const auto running = startJob({image("small.jpg", 2048, 1), image("large.jpg", 20 << 20, 2)});
    ASSERT_TRUE(pumpUntil([&] {
        const auto large = storage.largePosts();
        return requests(registration) >= 2 && large.size() == 1 && large[0].received >= 256 * 1024;
    }));
    const std::vector<std::string> queued = queueLines();
    const std::size_t registeredBefore = server().model().registrations().size();
    const std::size_t completedBefore = storage.completed();
    ASSERT_EQ(completedBefore, 2u);

    DialogExpectations::answer(DialogAnswer::yes());
    running->CanvasCancel_MouseDown(1, 1);
    ASSERT_TRUE(running->isCancelled());
    // What the program still sends of the post now goes in at once.
    storage.readAtFullSpeed();
    ASSERT_TRUE(pumpUntil([&] {
        const auto large = storage.largePosts();
        return large[0].cut || large[0].complete;
    }));
    const auto post = storage.largePosts()[0];
    EXPECT_TRUE(post.cut) << "the post ran on to its end after the cancel";
    EXPECT_LT(post.received, post.announced);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(storage.completed(), completedBefore);
    EXPECT_EQ(storage.largePosts().size(), 1u);
    EXPECT_EQ(queueLines(), queued);
    EXPECT_EQ(server().model().registrations().size(), registeredBefore);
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

// Only the end or the cancel of the running job starts the next waiting
// one: cancelling a row that still waits starts nothing out of turn.
TEST_F(JobsWindow, CancellingAWaitingRowStartsNothingAndCancellingTheRunningOneStartsTheNext)
{
    ASSERT_TRUE(window());
    std::vector<std::shared_ptr<CCFTPUpload>> jobs;
    for (int k = 0; k < 3; ++k)
        jobs.push_back(listJob(images(2), {.catId = kCategory, .catsFromFolders = true}));
    // The first job's unique names never come back, so it runs on.
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(5000)), 2);
    jobs[0]->initialize();
    jobs[0]->enableAndDisableTimeoutCheckTimers(0, "Enable");
    ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == 2; }));

    DialogExpectations::answer(DialogAnswer::yes());
    jobs[1]->CanvasCancel_MouseDown(1, 1);
    EXPECT_TRUE(jobs[1]->isCancelled());
    EXPECT_FALSE(jobs[2]->isInitialized) << "the cancel of a waiting row started the next job";
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(requests(kUniqueName), 2u);

    DialogExpectations::answer(DialogAnswer::yes());
    jobs[0]->CanvasCancel_MouseDown(1, 1);
    EXPECT_TRUE(jobs[0]->isCancelled());
    EXPECT_TRUE(jobs[2]->isInitialized);
    ASSERT_TRUE(pumpUntil([&] { return jobs[2]->jobFinished; }));
    EXPECT_FALSE(jobs[1]->isInitialized);
    EXPECT_EQ(server().model().registrations().size(), 2u);
    EXPECT_EQ(activeFTPUploadWindow->groupCCFTPUpload, (std::vector<std::shared_ptr<CCFTPUpload>>{jobs[2]}));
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
    const auto postAttempt = job->channel(0).attempt;
    // Bytes keep going out for twice the time-out (25 ticks of 100 ms): no
    // restart. The ticks run on a timer of their own, due long before the
    // time-out each time, so that however late a loaded machine runs the
    // loop, the overdue tick comes first and the time-out counts from it.
    int ticks = 0;
    framework::Timer progress;
    progress.setPeriod(10000);
    progress.Action.connect([&] {
        job->HTTPSocketUploadImage()->SendProgress(100 * ticks, 10000);
        ++ticks;
    });
    job->channel(0).timeoutCheck->setEnabled(true);
    progress.setMode(framework::Timer::ModeMultiple);
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 25; }, std::chrono::seconds(60)));
    progress.setMode(framework::Timer::ModeOff);
    EXPECT_EQ(job->channel(0).stage, UploadChannel::Stage::Storing);
    EXPECT_EQ(job->channel(0).attempt, postAttempt) << "the post was restarted while its bytes went out";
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

// The probe runs beside the interface: while the service holds it, the
// interface thread goes on handling events, one of which lets the service
// answer; the probe hears that answer, which ends the outage.
TEST_F(JobsWindow, WhileTheServiceHoldsTheProbeTheInterfaceHandlesEvents)
{
    // Real time: nothing times out while the service holds the requests.
    framework::Seams::instance().timeScale = 1;
    HeldService held;
    ::setenv("PLINTHWAY_WEB_URL", held.url().c_str(), 1);
    framework::Settings::reload();
    const auto window = this->window();
    // The job's unique names are held too, so that it runs on.
    const auto job = startJob(images(3));
    ASSERT_TRUE(pumpUntil([&] { return held.holding() == 3; }));
    window->connectionBoke = true;

    framework::Timer letGo;
    letGo.setPeriod(0);
    letGo.setMode(framework::Timer::ModeMultiple);
    letGo.Action.connect([&] {
        if (held.holding() >= 4)
            held.release();
    });
    window->TimerCheckInternetConnection_Action();
    EXPECT_TRUE(pumpUntil([&] { return !window->connectionBoke; }))
        << "the probe's answer went unheard: the interface waited while the service held it";
    letGo.setMode(framework::Timer::ModeOff);
}

// The probe's second of silence counts from its last progress: a reply that
// keeps coming, slower in all than that second, is a slow service, not an
// outage. A silent one is.
TEST_F(JobsWindow, AProbeWhoseReplyTricklesInMarksNoOutageASilentOneDoes)
{
    // The probe's second of silence lasts two, the channels' time-outs four minutes.
    framework::Seams::instance().timeScale = 2;
    const auto window = this->window();
    // The job's unique names never come back, so that it runs on.
    server().injectFault(kUniqueName, standin::Fault::noAnswer(std::chrono::milliseconds(20000)), 3);
    const auto job = startJob(images(3));
    ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == 3; }));

    struct Case {
        const char* name;
        standin::Fault reply;
        bool outage;
    };
    // A unique name is 13 bytes: at a byte every 300 ms, 3.9 s in all.
    const Case cases[] = {
        {"a byte every 300 ms", standin::Fault::slowBody(std::chrono::milliseconds(300)), false},
        {"silence", standin::Fault::noAnswer(std::chrono::milliseconds(5000)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->connectionBoke = false;
        server().injectFault(kUniqueName, c.reply, 1);
        const auto before = requests(kUniqueName);
        window->TimerCheckInternetConnection_Action();
        ASSERT_TRUE(pumpUntil([&] { return requests(kUniqueName) == before + 1; }));
        // Until well after the trickle's end.
        EXPECT_EQ(pumpUntil([&] { return window->connectionBoke; }, std::chrono::milliseconds(5500)), c.outage);
    }
}

// A probe that cannot connect at all shows an outage as surely as a silent
// one, and the first answer after it continues every channel at once: one
// backing off after a failed post does not wait out its minute.
TEST_F(JobsWindow, AProbeThatCannotConnectMarksAnOutageAndTheFirstAnswerContinuesAtOnce)
{
    // The check every second; the channels' time-outs and back-offs are
    // switched off, so that only the restart can take the image up again.
    framework::Seams::instance().timeScale = 0.1;
    const auto window = this->window(true);
    server().injectFault(kStorage, standin::Fault::withStatus(503), 1);
    const auto job = startJob(images(2));
    for (int k = 0; k < 2; ++k) {
        job->channel(k).timeoutCheck->setEnabled(false);
        job->channel(k).backOff->setEnabled(false);
    }
    const auto backingOff = [&] {
        return job->channel(0).stage == UploadChannel::Stage::BackingOff
               || job->channel(1).stage == UploadChannel::Stage::BackingOff;
    };
    ASSERT_TRUE(pumpUntil([&] { return job->counter3 == 1 && backingOff(); }));

    // Connections are refused while the service is down.
    server().stop();
    ASSERT_TRUE(pumpUntil([&] { return window->connectionBoke; })) << "a refused probe marked no outage";
    ASSERT_TRUE(backingOff());
    ASSERT_TRUE(server().start().ok);
    // Only the restart can have taken the image up again.
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; })) << "the channel backing off waited on";
    EXPECT_EQ(server().model().registrations().size(), 2u);
    EXPECT_EQ(server().objects().list().size(), 2u);
    EXPECT_EQ(requests(kStorage), 3u);
    EXPECT_TRUE(queueLines().empty());
}

// A request that gives up without an answer is no progress of its channel:
// a lost registration reply is asked again one time-out after the storage's
// answer, not one time-out after the request gave up.
TEST_F(JobsWindow, ARequestThatGaveUpIsNoProgressOfItsChannel)
{
    // Time-outs of 1.2 s; the registration's own request gives up after 0.6 s.
    framework::Seams::instance().timeScale = 0.01;
    server().injectFault(std::string(standin::paths::kNewUpload),
                         standin::Fault::noAnswer(std::chrono::milliseconds(5000)), 1);
    const auto job = startJob(images(1));
    ASSERT_TRUE(pumpUntil([&] { return job->channel(0).stage == UploadChannel::Stage::Registering; }));
    const auto attempt = job->channel(0).attempt;
    // Half-way between the channel's time-out and that time-out counted
    // again from the request's end, on the program's own clock.
    std::uint64_t attemptThen = 0;
    bool looked = false;
    framework::Timer between;
    between.setPeriod(150000);
    between.Action.connect([&] {
        attemptThen = job->channel(0).attempt;
        looked = true;
    });
    between.setMode(framework::Timer::ModeSingle);
    ASSERT_TRUE(pumpUntil([&] { return looked; }));
    EXPECT_GT(attemptThen, attempt) << "the registration was not asked again within its channel's time-out";
    ASSERT_TRUE(pumpUntil([&] { return job->jobFinished; }));
    EXPECT_EQ(server().model().registrations().size(), 1u);
    EXPECT_EQ(requests(kStorage), 1u);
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
