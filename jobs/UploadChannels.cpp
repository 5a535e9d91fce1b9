#include "jobs/UploadChannels.h"

#include "framework/Application.h"
#include "framework/BinaryStream.h"
#include "framework/FolderItem.h"
#include "framework/Text.h"
#include "framework/WorkerThread.h"
#include "common/PluginFunctions.h"
#include "transfer/StorageForm.h"
#include "transfer/TransferRequests.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using Stage = UploadChannel::Stage;
using Event = UploadChannel::Event;
using Step = UploadChannel::Step;

std::int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether the start's lines are in the file: a merge that wrote nothing
// because a folder stands in the file's place, or because the working folder
// cannot be made, leaves the images unlisted.
bool merged(const UploadQueueFile::Result& result, bool anyLines)
{
    using Status = UploadQueueFile::Result::Status;
    return result.status == Status::Written || (result.status == Status::Unchanged && !anyLines);
}

framework::HttpRequestRunner::Request requestFor(const UploadChannels::Client& client, std::string url)
{
    framework::HttpRequestRunner::Request request;
    request.post = true;
    request.url = std::move(url);
    request.timeoutMilliseconds = client.timeoutMilliseconds;
    request.resendOnStaleConnection = client.resendOnStaleConnection;
    request.address = client.address;
    request.port = client.port;
    request.proxyAddress = client.proxyAddress;
    request.proxyPort = client.proxyPort;
    request.secure = client.secure;
    return request;
}

} // namespace

UploadChannels::UploadChannels()
{
    for (int k = 0; k < kChannels; ++k)
        slots_[static_cast<std::size_t>(k)].state.position = k;
}

UploadChannels::~UploadChannels() = default;

// ---- Reports to the interface thread ---------------------------------------------

void UploadChannels::setReportHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    reportHandler_ = std::move(handler);
    if (reportDirty_)
        requestReport();
}

void UploadChannels::requestReport(bool urgent)
{
    reportDirty_ = true;
    reportUrgent_ = reportUrgent_ || urgent;
    if (reportPosted_ || (reportHeld_ && !reportUrgent_) || !reportHandler_)
        return;
    reportPosted_ = true;
    framework::Application::CallOnInterfaceThread([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->deliverReport();
    });
}

void UploadChannels::deliverReport()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        reportPosted_ = false;
        if (!reportDirty_ || (reportHeld_ && !reportUrgent_))
            return;
        // The job takes this one and says when it wants the next.
        reportHeld_ = true;
        handler = reportHandler_;
    }
    if (handler)
        handler();
}

UploadChannels::Report UploadChannels::takeReport()
{
    std::lock_guard lock(mutex_);
    Report out = std::exchange(report_, Report());
    reportDirty_ = false;
    reportUrgent_ = false;
    // The policy the job asks for on this report is asked after these refusals.
    if (out.permitWanted)
        for (auto& slot : slots_)
            if (slot.state.stage == Stage::AwaitingPermit)
                slot.refusalReported = true;
    for (int k = 0; k < kChannels; ++k)
        out.progressed[static_cast<std::size_t>(k)] =
            slots_[static_cast<std::size_t>(k)].progressUnreported.exchange(false);
    out.waitsForQueue = waitsForQueueLocked();
    out.mergesUnderWay = mergesUnderWay_;
    out.removalsUnderWay = removalsUnderWay_;
    return out;
}

void UploadChannels::reportsMayCome()
{
    std::lock_guard lock(mutex_);
    reportHeld_ = false;
    if (reportDirty_)
        requestReport();
}

// ---- Messages ---------------------------------------------------------------------

void UploadChannels::askNamesAhead(int count, std::string uniqueNameUrl, Client nameClient)
{
    std::lock_guard lock(mutex_);
    if (started_ || stoppedLocked())
        return;
    setup_.uniqueNameUrl = std::move(uniqueNameUrl);
    setup_.nameClient = std::move(nameClient);
    for (int k = 0; k < std::min(count, kChannels); ++k) {
        Slot& slot = slots_[static_cast<std::size_t>(k)];
        if (slot.nameAhead)
            continue;
        slot.nameAhead = true;
        sendNameRequest(k);
    }
}

void UploadChannels::start(Setup setup)
{
    std::lock_guard lock(mutex_);
    if (started_)
        return;
    setup_ = std::move(setup);
    started_ = true;
}

bool UploadChannels::started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

void UploadChannels::mergeLines(std::vector<std::string> lines, bool holdPosts)
{
    std::lock_guard lock(mutex_);
    // A resumed job's lines were read from the file, so a failed merge loses
    // none of them: only a new job's posts wait for its merge.
    if (holdPosts) {
        ++mergesUnderWay_;
        lines_ = lines;
    }
    const std::weak_ptr<UploadChannels> weak = weak_from_this();
    UploadQueueFile::mergeLaterOnWriter(
        std::move(lines),
        [weak, holdPosts](const UploadQueueFile::Result& result) {
            const auto self = weak.lock();
            if (!self || !holdPosts)
                return;
            std::lock_guard answerLock(self->mutex_);
            self->queueLinesWritten(result);
        });
}

void UploadChannels::takeImage(int index)
{
    std::lock_guard lock(mutex_);
    takeImageLocked(index);
}

void UploadChannels::timeOut(int index, int periodMs)
{
    std::lock_guard lock(mutex_);
    const Slot& slot = slots_.at(static_cast<std::size_t>(index));
    // The timer counts from the progress the interface thread was last told
    // of; progress it has not heard of yet counts all the same. (A timer may
    // fire a little early, hence the tenth.)
    const std::int64_t quiet = steadyMicroseconds() - slot.lastProgress.load(std::memory_order_acquire);
    if (quiet < static_cast<std::int64_t>(periodMs) * 900)
        return;
    restartChannel(index, Event::TimeOut);
}

void UploadChannels::restart(int index)
{
    std::lock_guard lock(mutex_);
    restartChannel(index, Event::Restart);
}

void UploadChannels::backOffEnded(int index, std::uint64_t attempt)
{
    std::lock_guard lock(mutex_);
    if (slots_.at(static_cast<std::size_t>(index)).state.attempt != attempt)
        return;
    restartChannel(index, Event::BackOffEnded);
}

void UploadChannels::progressed(int index)
{
    std::lock_guard lock(mutex_);
    slots_.at(static_cast<std::size_t>(index)).lastProgress.store(steadyMicroseconds(), std::memory_order_release);
}

void UploadChannels::setAddresses(std::string uniqueNameUrl, std::string registrationUrl, std::string storageUrl)
{
    std::lock_guard lock(mutex_);
    setup_.uniqueNameUrl = std::move(uniqueNameUrl);
    setup_.registrationUrl = std::move(registrationUrl);
    setup_.storageUrl = std::move(storageUrl);
}

void UploadChannels::setMainPermit(std::optional<Permit> permit)
{
    std::lock_guard lock(mutex_);
    mainPermit_ = std::move(permit);
}

void UploadChannels::setOwnPermit(Permit permit)
{
    std::lock_guard lock(mutex_);
    ownPermit_ = std::move(permit);
}

void UploadChannels::permitRenewed(Permit permit)
{
    std::lock_guard lock(mutex_);
    ownPermit_ = std::move(permit);
    permitRenewed_ = true;
    for (int k = 0; k < kChannels; ++k) {
        Slot& slot = slots_[static_cast<std::size_t>(k)];
        // Refused after the interface thread asked for this policy: it goes
        // on with the answer to the request asked for after its refusal.
        if (slot.state.stage != Stage::AwaitingPermit || !slot.refusalReported)
            continue;
        slot.state.renewed = true;
        channelOutcome(k, Stage::AwaitingPermit, Event::PermitRenewed, 0, {});
    }
}

void UploadChannels::sendRegistration(int index, std::string url)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= kChannels || stoppedLocked())
        return;
    sendRegistrationLocked(index, std::move(url));
}

void UploadChannels::outcome(int index, Stage from, Event event, int status, const std::string& body)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= kChannels)
        return;
    channelOutcome(index, from, event, status, body);
}

void UploadChannels::retryQueueWrites()
{
    std::lock_guard lock(mutex_);
    if (stoppedLocked() || !waitsForQueueLocked() || retriesUnderWay_ > 0)
        return;
    const std::weak_ptr<UploadChannels> weak = weak_from_this();
    if (mergeOwed_) {
        ++retriesUnderWay_;
        UploadQueueFile::mergeLaterOnWriter(
            lines_,
            [weak](const UploadQueueFile::Result& result) {
                const auto self = weak.lock();
                if (!self)
                    return;
                std::lock_guard answerLock(self->mutex_);
                --self->retriesUnderWay_;
                if (merged(result, !self->lines_.empty())) {
                    self->mergeOwed_ = false;
                    self->lines_.clear();
                }
                self->continueAfterQueue();
            });
    }
    for (const Unremoved& entry : unremoved_) {
        ++retriesUnderWay_;
        UploadQueueFile::removeLaterOnWriter(
            entry.line,
            [weak, entry](const UploadQueueFile::Result& result) {
                const auto self = weak.lock();
                if (!self)
                    return;
                std::lock_guard answerLock(self->mutex_);
                --self->retriesUnderWay_;
                if (result.status == UploadQueueFile::Result::Status::Failed)
                    return;
                auto& list = self->unremoved_;
                const auto it = std::find_if(list.begin(), list.end(), [&entry](const Unremoved& u) {
                    return u.channel == entry.channel && u.line == entry.line;
                });
                if (it != list.end())
                    list.erase(it);
                if (entry.channel >= 0 && entry.channel < kChannels)
                    self->slots_[static_cast<std::size_t>(entry.channel)].state.removalPending = false;
                self->continueAfterQueue();
            });
    }
}

void UploadChannels::finishUp()
{
    std::lock_guard lock(mutex_);
    if (stoppedLocked() || finishing_)
        return;
    finishing_ = true;
    for (int k = 0; k < kChannels; ++k) {
        Slot& slot = slots_[static_cast<std::size_t>(k)];
        switch (slot.state.stage) {
        case Stage::Registering:
            // Its answer is on its way: it is heard, and a success takes
            // the image's line out.
            break;
        case Stage::Stored:
            // Stored, and perhaps registered by a request whose answer was
            // lost: asked once more under its name, the service's answer
            // settles it. One held behind its channel's last removal goes
            // when that is written.
            if (!slot.state.waitingRegistration) {
                abandonRequests(slot);
                registerImage(k);
            }
            break;
        default:
            // Nothing of it is registered: it stays queued for the next resume.
            abandonRequests(slot);
            slot.state.stage = Stage::Idle;
            break;
        }
    }
}

bool UploadChannels::finishedUp() const
{
    std::lock_guard lock(mutex_);
    if (stoppedLocked())
        return true;
    if (removalsUnderWay_ > 0)
        return false;
    for (const auto& slot : slots_) {
        if (slot.state.stage == Stage::Registering)
            return false;
        // A registration held behind a removal that failed goes nowhere now.
        if (slot.state.waitingRegistration && !waitsForQueueLocked())
            return false;
    }
    return true;
}

void UploadChannels::stop(bool cancelled)
{
    std::lock_guard lock(mutex_);
    if (cancelled)
        cancelled_ = true;
    for (auto& slot : slots_) {
        abandonRequests(slot);
        slot.state.stage = Stage::Idle;
    }
    stopping_ = true;
    for (auto& slot : slots_)
        slot.wake.notify_all();
}

void UploadChannels::stopThreads()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& slot : slots_) {
        if (slot.executingRequest)
            slot.runner.cut();
        slot.wake.notify_all();
    }
}

bool UploadChannels::hasStopped() const
{
    std::lock_guard lock(mutex_);
    return stoppedLocked();
}

bool UploadChannels::waitsForQueue() const
{
    std::lock_guard lock(mutex_);
    return waitsForQueueLocked();
}

int UploadChannels::removalsUnderWay() const
{
    std::lock_guard lock(mutex_);
    return removalsUnderWay_;
}

int UploadChannels::mergesUnderWay() const
{
    std::lock_guard lock(mutex_);
    return mergesUnderWay_;
}

UploadChannel UploadChannels::channel(int index) const
{
    std::lock_guard lock(mutex_);
    return slots_.at(static_cast<std::size_t>(index)).state;
}

bool UploadChannels::busy(int index) const
{
    std::lock_guard lock(mutex_);
    const Slot& slot = slots_.at(static_cast<std::size_t>(index));
    return slot.executing || slot.work != Work::None;
}

std::int32_t UploadChannels::position(int index) const
{
    std::lock_guard lock(mutex_);
    return slots_.at(static_cast<std::size_t>(index)).state.position;
}

void UploadChannels::setPosition(int index, std::int32_t position)
{
    std::lock_guard lock(mutex_);
    slots_.at(static_cast<std::size_t>(index)).state.position = position;
}

// ---- The channels' steps, under the lock -------------------------------------------

bool UploadChannels::hasImage(std::int32_t position) const
{
    return position >= 0 && static_cast<std::size_t>(position) < setup_.images.size();
}

void UploadChannels::wakeChannel(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (stopping_)
        return;
    if (slot.threadStarted) {
        slot.wake.notify_one();
        return;
    }
    const std::weak_ptr<UploadChannels> weak = weak_from_this();
    slot.threadStarted = framework::startWorkerThread(
        [self = shared_from_this(), index] { self->serve(index); },
        [weak] {
            if (const auto self = weak.lock())
                self->stopThreads();
        });
}

void UploadChannels::abandonRequests(Slot& slot)
{
    // Every reply still on its way becomes meaningless, and the request under
    // way is cut: nothing more of it reaches the service.
    ++slot.state.attempt;
    if (slot.executingRequest)
        slot.runner.cut();
    slot.work = Work::None;
    slot.state.waitingRegistration = false;
    slot.state.postHeld = false;
}

void UploadChannels::takeImageLocked(int index)
{
    Slot& slot = slots_.at(static_cast<std::size_t>(index));
    // While the queue file cannot be written, or the program is finishing,
    // the channel takes nothing new: the image waits where it is.
    if (stoppedLocked() || !started_ || finishing_ || waitsForQueueLocked() || !hasImage(slot.state.position))
        return;
    if (slot.image && slot.state.imagePosition == slot.state.position) {
        askName(index);
        return;
    }
    // A name asked for before the job started is not given up: its answer
    // is judged once the image is open.
    const bool nameAheadOut = slot.nameAhead && !slot.earlyAnswer && slot.executingRequest;
    if (!nameAheadOut) {
        abandonRequests(slot);
        if (!slot.earlyAnswer)
            slot.nameAhead = false;
    }
    // Opened on the channel's thread, once, without following a link put in
    // the image's place since the scan: whatever the path turns into later,
    // that is what is sent.
    slot.work = Work::TakeImage;
    wakeChannel(index);
}

void UploadChannels::askName(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    const bool ahead = std::exchange(slot.nameAhead, false);
    if (ahead && slot.earlyAnswer) {
        const Slot::EarlyAnswer answer = std::move(*slot.earlyAnswer);
        slot.earlyAnswer.reset();
        abandonRequests(slot);
        slot.state.named = false;
        slot.state.nameRefusals = 0;
        slot.state.stage = Stage::AwaitingName;
        slot.state.requestAttempt = slot.state.attempt;
        channelOutcome(index, Stage::AwaitingName, answer.event, answer.status, answer.body);
        return;
    }
    slot.earlyAnswer.reset();
    sendNameRequest(index);
}

void UploadChannels::sendNameRequest(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    abandonRequests(slot);
    slot.state.named = false;
    slot.state.nameRefusals = 0;
    slot.state.stage = Stage::AwaitingName;
    slot.state.requestAttempt = slot.state.attempt;
    noteProgress(index);
    slot.work = Work::AskName;
    wakeChannel(index);
}

void UploadChannels::channelOutcome(int index, Stage from, Event event, int status, const std::string& body)
{
    // The one guard against replies nobody waits for: a stopped job, a
    // channel that moved on, a request an earlier attempt sent.
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (stoppedLocked() || slot.state.stage != from || slot.state.requestAttempt != slot.state.attempt)
        return;
    if (slot.nameAhead && from == Stage::AwaitingName && slot.state.imagePosition != slot.state.position) {
        // It came before the channel had its image: judged once it has.
        slot.earlyAnswer = Slot::EarlyAnswer{event, status, body};
        if (event != Event::TransportError)
            noteProgress(index);
        return;
    }
    // An answer is progress; a request that got none is not, so that a lost
    // reply is asked again one time-out after the channel last moved, not
    // one time-out after the request gave up.
    if (event != Event::TransportError)
        noteProgress(index);
    const UploadChannel& c = slot.state;
    applyStep(index,
              UploadChannel::next({from, event, status, body, c.storageRefusals, c.named, c.renewed, c.nameRefusals}),
              body);
}

void UploadChannels::restartChannel(int index, Event event)
{
    Slot& slot = slots_.at(static_cast<std::size_t>(index));
    if (stoppedLocked() || !started_ || !hasImage(slot.state.position))
        return;
    if (slot.state.imagePosition != slot.state.position) {
        takeImageLocked(index);
        return;
    }
    applyStep(index, UploadChannel::next({slot.state.stage, event, 0, {}, 0, slot.state.named}), {});
}

void UploadChannels::applyStep(int index, Step step, const std::string& body)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    UploadChannel& channel = slot.state;
    // Where a channel that waits for its time-out stands: a stored image
    // keeps its name, anything earlier asks for a new one.
    const Stage waiting = channel.stage == Stage::Registering || channel.stage == Stage::Stored ? Stage::Stored : Stage::Idle;
    switch (step) {
    case Step::KeepGoing:
        return;
    case Step::StoreImage:
        if (postsHeld()) {
            holdPost(index, body);
            return;
        }
        storeImage(index, body);
        return;
    case Step::RegisterImage:
        channel.storageRefusals = 0;
        channel.renewed = false;
        channel.stage = Stage::Stored;
        registerImage(index);
        return;
    case Step::Registered:
        imageRegistered(index);
        return;
    case Step::WaitForTimeOut:
        channel.stage = waiting;
        return;
    case Step::StartOverLater:
        channel.named = false;
        channel.stage = Stage::Idle;
        return;
    case Step::CountNameRefusal:
        ++channel.nameRefusals;
        channel.stage = waiting;
        return;
    case Step::RenewPermit:
        renewPermit(index);
        return;
    case Step::CountRefusal:
        ++channel.storageRefusals;
        renewPermit(index);
        return;
    case Step::StopJob:
        ++channel.storageRefusals;
        channel.stage = Stage::Idle;
        storageRefusedTooOften();
        return;
    case Step::BackOff:
        // The minute before the image goes again is the job's timer on the
        // interface thread; its end comes back as a message.
        channel.stage = Stage::BackingOff;
        report_.backOffs.emplace_back(index, channel.attempt);
        requestReport();
        return;
    case Step::RegisterAgain:
        abandonRequests(slot);
        channel.stage = Stage::Stored;
        registerImage(index);
        return;
    case Step::AskNameAgain:
        askName(index);
        return;
    case Step::PostAgain:
        abandonRequests(slot);
        if (postsHeld()) {
            holdPost(index, std::string(channel.uniqueName));
            return;
        }
        storeImage(index, std::string(channel.uniqueName));
        return;
    case Step::SkipImage:
        skipImage(index);
        return;
    }
}

void UploadChannels::holdPost(int index, const std::string& name)
{
    UploadChannel& channel = slots_[static_cast<std::size_t>(index)].state;
    channel.uniqueName = name;
    channel.named = true;
    channel.stage = Stage::Idle;
    channel.postHeld = true;
}

void UploadChannels::storeImage(int index, const std::string& name)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // Until the post goes out, the channel waits for its time-out.
    slot.state.stage = Stage::Idle;
    if (!hasImage(slot.state.position) || !slot.image)
        return;
    slot.state.uniqueName = name;
    slot.state.named = true;
    slot.state.stage = Stage::Storing;
    slot.state.requestAttempt = slot.state.attempt;
    slot.work = Work::Post;
    wakeChannel(index);
}

void UploadChannels::registerImage(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (!hasImage(slot.state.position) || setup_.pauseUpload)
        return;
    framework::FolderItem& image = *setup_.images[static_cast<std::size_t>(slot.state.position)].item;
    // The size is the one the storage form announced, from the open image,
    // and so are its date and name, as read when it was opened.
    const bool opened = slot.image && slot.state.imagePosition == slot.state.position;
    const auto url = transfer::registrationUrl(
        setup_.registrationUrl, setup_.favourites, setup_.catsFromFolders, setup_.accountNo,
        framework::Str(setup_.eventId),
        opened ? slot.registrationDate : plugins::EncodeURLComponent(transfer::creationDateText(image)),
        setup_.collectionId, setup_.catId, framework::Str(slot.state.imageLength),
        opened ? slot.registrationName : plugins::EncodeURLComponent(image.Name()), slot.state.uniqueName);
    if (!url)
        return;
    sendRegistrationLocked(index, *url);
}

void UploadChannels::sendRegistrationLocked(int index, std::string url)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.registrationUrl = std::move(url);
    if (registrationHeld(slot)) {
        // The job's lines are not in the queue file yet, or the channel's
        // previous image is still listed there: this registration goes once
        // the file is as it must be. Whatever abandons the channel's requests
        // drops it too.
        slot.state.waitingRegistration = true;
        return;
    }
    slot.state.stage = Stage::Registering;
    slot.state.requestAttempt = slot.state.attempt;
    slot.work = Work::Register;
    wakeChannel(index);
}

void UploadChannels::sendWaitingRegistration(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (stoppedLocked() || registrationHeld(slot) || !slot.state.waitingRegistration)
        return;
    slot.state.waitingRegistration = false;
    sendRegistrationLocked(index, std::string(slot.registrationUrl));
}

void UploadChannels::imageRegistered(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.state.stage = Stage::Idle;
    ++report_.registered;
    report_.nextOfRegistered = slot.state.position + kChannels;
    requestReport();
    // The channel registers nothing more until this line is out of the
    // file; the writer says so to the channel itself, on its own thread.
    if (hasImage(slot.state.position)) {
        slot.state.removalPending = true;
        ++removalsUnderWay_;
        const std::weak_ptr<UploadChannels> weak = weak_from_this();
        std::string line = setup_.images[static_cast<std::size_t>(slot.state.position)].line;
        UploadQueueFile::removeLaterOnWriter(
            line,
            [weak, index, line](const UploadQueueFile::Result& result) {
                if (const auto self = weak.lock()) {
                    std::lock_guard answerLock(self->mutex_);
                    self->queueLineRemoved(index, line, result);
                }
            });
    }
    nextImage(index);
}

void UploadChannels::nextImage(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.image = nullptr;
    slot.state.imagePosition = -1;
    slot.state.named = false;
    slot.state.renewed = false;
    slot.state.stage = Stage::Idle;
    slot.state.position += kChannels;
    if (setup_.pauseUpload || finishing_)
        return;
    // Past its last image the channel rests; the job completes once its
    // count says every image is done.
    if (hasImage(slot.state.position))
        takeImageLocked(index);
    else
        requestReport(true);
}

void UploadChannels::skipImage(int index)
{
    // The image's line stays in the queue for a later resume; the row says
    // how many were left out.
    abandonRequests(slots_[static_cast<std::size_t>(index)]);
    ++report_.unreadable;
    requestReport();
    nextImage(index);
}

void UploadChannels::renewPermit(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    abandonRequests(slot);
    // The refused post stored nothing: the image goes under a new name.
    slot.state.named = false;
    slot.state.stage = Stage::AwaitingPermit;
    slot.state.requestAttempt = slot.state.attempt;
    slot.refusalReported = false;
    // Asked after every refusal: a request still out may have been answered
    // before it. Every channel refused so far goes on with the answer.
    report_.permitWanted = true;
    requestReport();
}

void UploadChannels::storageRefusedTooOften()
{
    failed_ = true;
    for (auto& slot : slots_) {
        abandonRequests(slot);
        slot.state.stage = Stage::Idle;
    }
    stopping_ = true;
    for (auto& slot : slots_)
        slot.wake.notify_all();
    report_.stoppedForRefusals = true;
    requestReport();
}

void UploadChannels::noteProgress(int index)
{
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    slot.lastProgress.store(steadyMicroseconds(), std::memory_order_release);
    if (!slot.progressUnreported.exchange(true))
        requestReport();
}

void UploadChannels::queueLineRemoved(int index, const std::string& line, const UploadQueueFile::Result& result)
{
    --removalsUnderWay_;
    requestReport();
    if (result.status == UploadQueueFile::Result::Status::Failed) {
        // The image stays listed, and its channel's next registration waits
        // until a retry takes the line out.
        unremoved_.push_back({index, line});
        queueWriteFailed(result);
        return;
    }
    if (index < 0 || index >= kChannels)
        return;
    slots_[static_cast<std::size_t>(index)].state.removalPending = false;
    sendWaitingRegistration(index);
}

void UploadChannels::queueLinesWritten(const UploadQueueFile::Result& result)
{
    --mergesUnderWay_;
    requestReport();
    if (merged(result, !lines_.empty())) {
        lines_.clear();
    } else {
        mergeOwed_ = true;
        queueWriteFailed(result);
    }
    continueAfterQueue();
}

void UploadChannels::queueWriteFailed(const UploadQueueFile::Result& result)
{
    // The job waits: no new image, no post of an image without its line,
    // no registration that would leave a second registered image listed on
    // its channel. So, as after a crash, at most one registered image per
    // channel stays in the file until a retried write takes it out.
    if (!report_.queueFailure)
        report_.queueFailure = result;
    report_.queueWritable = false;
    queueFailed_ = true;
    requestReport();
}

void UploadChannels::continueAfterQueue()
{
    if (stoppedLocked())
        return;
    // The flags are read afresh for every channel: what one sends may
    // change them.
    for (int k = 0; k < kChannels; ++k) {
        Slot& slot = slots_[static_cast<std::size_t>(k)];
        if (slot.state.postHeld && !postsHeld()) {
            slot.state.postHeld = false;
            storeImage(k, std::string(slot.state.uniqueName));
        }
        sendWaitingRegistration(k);
    }
    if (waitsForQueueLocked())
        return;
    if (std::exchange(queueFailed_, false)) {
        report_.queueWritable = true;
        requestReport();
    }
    if (!started_ || finishing_)
        return;
    for (int k = 0; k < kChannels; ++k) {
        const UploadChannel& channel = slots_[static_cast<std::size_t>(k)].state;
        if (channel.stage == Stage::Idle && channel.imagePosition != channel.position && hasImage(channel.position))
            takeImageLocked(k);
    }
    requestReport();
}

// ---- The channel's thread ----------------------------------------------------------

framework::HttpRequestRunner::Request UploadChannels::nameRequest() const
{
    // No body and no content type: the request is the path alone.
    return requestFor(setup_.nameClient, setup_.uniqueNameUrl);
}

UploadChannels::StoragePost UploadChannels::storagePost(int index, const std::string& name) const
{
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    const framework::FolderItem& image = *setup_.images[static_cast<std::size_t>(slot.state.position)].item;
    // With a main window open its policy is the one in force, empty or not,
    // until the storage refused one and the job got a fresh one of its own.
    const Permit& permit = mainPermit_ && !permitRenewed_ ? *mainPermit_ : ownPermit_;
    StoragePost post;
    post.fields.fileName = image.Name();
    post.fields.signature = permit.signature;
    post.fields.policy = permit.policy;
    post.fields.accessKeyId = setup_.accessKeyId;
    post.keyFolder = setup_.accountNo + "/event_" + framework::Str(setup_.eventId) + "/";
    post.name = name;
    post.image = slot.image;
    post.length = slot.state.imageLength;
    post.client = setup_.storageClient;
    post.url = setup_.storageUrl;
    return post;
}

framework::HttpRequestRunner::Request UploadChannels::storageRequest(StoragePost post)
{
    post.fields.key = post.keyFolder + post.name + "." + transfer::fileExtension(post.fields.fileName);
    auto request = requestFor(post.client, std::move(post.url));
    request.body = StorageForm::body(post.fields, std::move(post.image), post.length);
    request.contentType = StorageForm::kContentType;
    return request;
}

framework::HttpRequestRunner::Request UploadChannels::registrationRequest(const std::string& url) const
{
    return requestFor(setup_.registrationClient, url);
}

void UploadChannels::serve(int index)
{
    using Request = framework::HttpRequestRunner::Request;
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    for (;;) {
        slot.wake.wait(lock, [&] { return stopping_ || slot.work != Work::None; });
        if (stopping_)
            return;
        const Work work = std::exchange(slot.work, Work::None);
        const std::uint64_t attempt = slot.state.attempt;

        if (work == Work::TakeImage) {
            const std::int32_t position = slot.state.position;
            const auto item = hasImage(position) ? setup_.images[static_cast<std::size_t>(position)].item : nullptr;
            slot.executing = true;
            lock.unlock();
            std::shared_ptr<framework::BinaryStream> stream = item ? item->OpenRegularFileNoFollow() : nullptr;
            if (stream && stream->Length() > transfer::kMaxImageBytes)
                stream = nullptr;
            // Encoded under the lock below: the plugin functions are read
            // there, as everywhere on the channels' threads.
            std::string date;
            std::string name;
            if (stream) {
                date = transfer::creationDateText(*item);
                name = item->Name();
            }
            lock.lock();
            slot.executing = false;
            if (stopping_)
                return;
            if (attempt != slot.state.attempt || stoppedLocked())
                continue;
            if (!stream) {
                applyStep(index, UploadChannel::next({slot.state.stage, Event::ImageUnreadable, 0, {}, 0, false}), {});
                continue;
            }
            slot.state.imageLength = stream->Length();
            slot.image = std::move(stream);
            slot.state.imagePosition = position;
            slot.registrationDate = plugins::EncodeURLComponent(date);
            slot.registrationName = plugins::EncodeURLComponent(name);
            askName(index);
            continue;
        }

        Request request;
        // The storage form is made once the lock is let go.
        std::optional<StoragePost> post;
        Stage from = Stage::Idle;
        switch (work) {
        case Work::AskName:
            request = nameRequest();
            from = Stage::AwaitingName;
            break;
        case Work::Post:
            post = storagePost(index, slot.state.uniqueName);
            from = Stage::Storing;
            if (!report_.posted) {
                report_.posted = true;
                requestReport();
            }
            break;
        case Work::Register:
            request = registrationRequest(slot.registrationUrl);
            from = Stage::Registering;
            break;
        case Work::None:
        case Work::TakeImage:
            continue;
        }
        slot.executing = true;
        slot.executingRequest = true;
        lock.unlock();
        if (post)
            request = storageRequest(std::move(*post));
        // Bytes going out count as progress, so that a large image on a slow
        // line is not timed out; the lock is taken only to ask for a report.
        framework::HttpRequestRunner::Progress progress;
        progress.sent = [this, &slot] {
            slot.lastProgress.store(steadyMicroseconds(), std::memory_order_release);
            if (!slot.progressUnreported.exchange(true)) {
                std::lock_guard progressLock(mutex_);
                requestReport();
            }
        };
        if (from != Stage::Storing)
            progress.sent = nullptr;
        const auto reply = slot.runner.run(request, progress);
        lock.lock();
        slot.executing = false;
        slot.executingRequest = false;
        // A cut that came after the request's end ends nothing else.
        slot.runner.clearCut();
        if (stopping_)
            return;
        // The channel moved on while the request ran (it was cut, or given
        // up for another): its end is no outcome of the request now due.
        if (attempt != slot.state.attempt)
            continue;
        channelOutcome(index, from, reply.complete() ? Event::Reply : Event::TransportError, reply.status,
                       reply.content);
    }
}
