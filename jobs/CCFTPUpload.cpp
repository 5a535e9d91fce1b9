// The job's row: its own settings, its nineteen controls in creation order,
// the wiring of their events, and the machinery the three channels share.

#include "jobs/CCFTPUpload.h"

#include "framework/Canvas.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/ProgressBar.h"
#include "framework/Timer.h"
#include "framework/BinaryStream.h"
#include "transfer/TransferRequests.h"
#include "common/ServicePaths.h"

#include <string>
#include <utility>

using framework::bindWeak;
using framework::Color;
using framework::InternetHeaders;
using framework::PropertyTable;

namespace {

constexpr int kTimeoutPeriod = 120000;
// The wait after a storage post that found no connection.
constexpr int kBackOffPeriod = 60000;
// How often a job that cannot write its queue file tries again.
constexpr int kQueueRetryPeriod = 5000;

PropertyTable label(int left, int top, int width, const char* text, int tabIndex)
{
    return {{"TextFont", std::string("Verdana")}, {"TextSize", 10.0}, {"Left", left}, {"Top", top},
            {"Width", width}, {"Height", 20}, {"Text", std::string(text)}, {"Bold", false}, {"Italic", false},
            {"Underline", false}, {"TextColor", Color::fromRgb(0x000000)}, {"TextAlign", 0}, {"Multiline", false},
            {"Selectable", false}, {"Transparent", true}, {"Visible", true}, {"Enabled", true},
            {"AutoDeactivate", true}, {"HelpTag", std::string()}, {"DataSource", std::string()},
            {"DataField", std::string()}, {"LockLeft", true}, {"LockTop", true}, {"LockRight", false},
            {"LockBottom", false}, {"TabIndex", tabIndex}};
}

// Every plain HTTP client of the program starts without a preset host, port or proxy.
const PropertyTable& plainClient()
{
    static const PropertyTable table{{"Address", std::string()}, {"Port", 0}, {"httpProxyAddress", std::string()},
                                     {"httpProxyPort", 0}, {"yield", false}};
    return table;
}

const PropertyTable& secureClient()
{
    static const PropertyTable table{{"ConnectionType", 2}, {"Secure", true}, {"CertificatePassword", std::string()}};
    return table;
}

const PropertyTable& timeoutTimer()
{
    static const PropertyTable table{{"Mode", 0}, {"Period", kTimeoutPeriod}};
    return table;
}

using PageHandler = void (CCFTPUpload::*)(const std::string&, int, const InternetHeaders&, const std::string&);
using ErrorHandler = void (CCFTPUpload::*)(int);
using ProgressHandler = void (CCFTPUpload::*)(std::int64_t, std::int64_t, const std::string&);
using PlainHandler = void (CCFTPUpload::*)();

// What tells the three channels apart: their controls' names and the members
// their events reach.
struct ChannelDesign final {
    const char* getFileName;
    const char* uploadImage;
    const char* afterUploadImage;
    const char* timeoutCheck;
    PageHandler nameReceived;
    ErrorHandler nameError;
    PageHandler storageReceived;
    ErrorHandler storageError;
    PageHandler registrationReceived;
    ProgressHandler registrationProgress;
    PlainHandler registrationConnected;
    PlainHandler timedOut;
};

const ChannelDesign kChannelDesigns[CCFTPUpload::kChannels] = {
    {"HTTPSocketGetFileName", "HTTPSocketUploadImage", "HTTPSocketAfterUploadImage", "TimeoutCheck",
     &CCFTPUpload::HTTPSocketGetFileName_PageReceived, &CCFTPUpload::HTTPSocketGetFileName_Error,
     &CCFTPUpload::HTTPSocketUploadImage_PageReceived,
     &CCFTPUpload::HTTPSocketUploadImage_Error, &CCFTPUpload::HTTPSocketAfterUploadImage_PageReceived,
     &CCFTPUpload::HTTPSocketAfterUploadImage_ReceiveProgress, &CCFTPUpload::HTTPSocketAfterUploadImage_Connected,
     &CCFTPUpload::TimeoutCheck_Action},
    {"HTTPSocketGetFileName1", "HTTPSocketUploadImage1", "HTTPSocketAfterUploadImage1", "TimeoutCheck1",
     &CCFTPUpload::HTTPSocketGetFileName1_PageReceived, &CCFTPUpload::HTTPSocketGetFileName1_Error,
     &CCFTPUpload::HTTPSocketUploadImage1_PageReceived,
     &CCFTPUpload::HTTPSocketUploadImage1_Error, &CCFTPUpload::HTTPSocketAfterUploadImage1_PageReceived,
     &CCFTPUpload::HTTPSocketAfterUploadImage1_ReceiveProgress, &CCFTPUpload::HTTPSocketAfterUploadImage1_Connected,
     &CCFTPUpload::TimeoutCheck1_Action},
    {"HTTPSocketGetFileName2", "HTTPSocketUploadImage2", "HTTPSocketAfterUploadImage2", "TimeoutCheck2",
     &CCFTPUpload::HTTPSocketGetFileName2_PageReceived, &CCFTPUpload::HTTPSocketGetFileName2_Error,
     &CCFTPUpload::HTTPSocketUploadImage2_PageReceived,
     &CCFTPUpload::HTTPSocketUploadImage2_Error, &CCFTPUpload::HTTPSocketAfterUploadImage2_PageReceived,
     &CCFTPUpload::HTTPSocketAfterUploadImage2_ReceiveProgress, &CCFTPUpload::HTTPSocketAfterUploadImage2_Connected,
     &CCFTPUpload::TimeoutCheck2_Action},
};

} // namespace

CCFTPUpload::CCFTPUpload()
{
    for (int k = 0; k < kChannels; ++k)
        channels_[static_cast<std::size_t>(k)].position = k;
}

CCFTPUpload::~CCFTPUpload() = default;

std::shared_ptr<CCFTPUpload> CCFTPUpload::self()
{
    return std::static_pointer_cast<CCFTPUpload>(shared_from_this());
}

void CCFTPUpload::LinkCC()
{
}

void CCFTPUpload::Layout()
{
    LinkCC();
    applyContainerProperties({
        {"Width", kRowWidth}, {"Height", kRowHeight}, {"Left", 32}, {"Top", 23},
        {"Visible", true}, {"Enabled", true}, {"Transparent", true}, {"EraseBackground", false},
        // The row paints its own background from bgColor.
        {"HasBackColor", false}, {"BackColor", Color::fromRgb(0xFFFFFF)},
        {"AcceptFocus", false}, {"AcceptTabs", false}, {"UseFocusRing", false}, {"AutoDeactivate", true},
        {"LockLeft", false}, {"LockTop", false}, {"LockRight", false}, {"LockBottom", false},
        {"TabIndex", 0}, {"HelpTag", std::string()},
    });
}

void CCFTPUpload::CreateControls()
{
    CreateControls0();
}

void CCFTPUpload::CreateControls0()
{
    const auto me = self();
    auto& ch = channels_;

    uploadProgressBar_ = addControl<framework::ProgressBar>("uploadProgressBar", {
        {"Left", 20}, {"Top", 63}, {"Width", 264}, {"Height", 8}, {"Value", 0}, {"Maximum", 100},
        {"Visible", true}, {"Enabled", true}, {"AutoDeactivate", true}, {"HelpTag", std::string()},
        {"LockLeft", false}, {"LockTop", false}, {"LockRight", false}, {"LockBottom", false},
    });
    ch[0].uploadImage = addControl<framework::HTTPSocket>(kChannelDesigns[0].uploadImage, plainClient());
    LabelEventName_ = addControl<framework::Label>("LabelEventName", label(20, 4, 235, "Event Name: ", 2));
    LabelColName_ = addControl<framework::Label>("LabelColName", label(20, 21, 225, "Collection Name: ", 3));
    LabelStatus_ = addControl<framework::Label>("LabelStatus", label(20, 36, 264, "", 4));
    ch[1].uploadImage = addControl<framework::HTTPSocket>(kChannelDesigns[1].uploadImage, plainClient());
    ch[2].uploadImage = addControl<framework::HTTPSocket>(kChannelDesigns[2].uploadImage, plainClient());
    HTTPSocketSignature_ = addControl<framework::HTTPSecureSocket>("HTTPSocketSignature", secureClient());
    HTTPSocketSignature_->PageReceived.connect(bindWeak(me, &CCFTPUpload::HTTPSocketSignature_PageReceived));
    HTTPSocketDebugSignature_ = addControl<framework::HTTPSocket>("HTTPSocketDebugSignature", plainClient());
    HTTPSocketDebugSignature_->PageReceived.connect(bindWeak(me, &CCFTPUpload::HTTPSocketDebugSignature_PageReceived));
    for (std::size_t k = 0; k < ch.size(); ++k)
        ch[k].afterUploadImage = addControl<framework::HTTPSocket>(kChannelDesigns[k].afterUploadImage, plainClient());
    for (std::size_t k = 0; k < ch.size(); ++k)
        ch[k].getFileName = addControl<framework::HTTPSocket>(kChannelDesigns[k].getFileName, plainClient());
    for (std::size_t k = 0; k < ch.size(); ++k)
        ch[k].timeoutCheck = addControl<framework::Timer>(kChannelDesigns[k].timeoutCheck, timeoutTimer());
    CanvasCancel_ = addControl<framework::Canvas>("CanvasCancel", {
        {"Left", 267}, {"Top", 14}, {"Width", 20}, {"Height", 17}, {"HelpTag", std::string("Cancel")},
        {"Visible", true}, {"Enabled", true}, {"AutoDeactivate", true}, {"TabStop", true}, {"UseFocusRing", true},
        {"AcceptFocus", false}, {"AcceptTabs", false}, {"DoubleBuffer", false}, {"EraseBackground", true},
        {"Transparent", true}, {"LockLeft", true}, {"LockTop", false}, {"LockRight", false}, {"LockBottom", false},
        {"TabIndex", 5},
    });
    CanvasCancel_->Open.connect(bindWeak(me, &CCFTPUpload::CanvasCancel_Open));
    CanvasCancel_->Paint.connect(bindWeak(me, &CCFTPUpload::CanvasCancel_Paint));
    CanvasCancel_->MouseDown.connect(bindWeak(me, &CCFTPUpload::CanvasCancel_MouseDown));

    for (int k = 0; k < kChannels; ++k)
        connectChannel(k);

    // Not a control of the row: the job's own retry of a queue write that failed.
    queueRetry_ = std::make_shared<framework::Timer>();
    queueRetry_->setMode(framework::Timer::ModeOff);
    queueRetry_->setPeriod(kQueueRetryPeriod);
    queueRetry_->Action.connect(bindWeak(me, &CCFTPUpload::retryQueueWrites));
}

void CCFTPUpload::connectChannel(int index)
{
    const auto me = self();
    const ChannelDesign& design = kChannelDesigns[index];
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];

    channel.uploadImage->Error.connect(bindWeak(me, design.storageError));
    channel.uploadImage->PageReceived.connect(bindWeak(me, design.storageReceived));
    // Bytes going out count as progress, so a large image on a slow line is not timed out.
    std::weak_ptr<CCFTPUpload> weak = me;
    channel.uploadImage->SendProgress.connect([weak, index](std::int64_t, std::int64_t) {
        if (auto job = weak.lock())
            job->channelProgressed(index);
    });
    channel.afterUploadImage->PageReceived.connect(bindWeak(me, design.registrationReceived));
    // A registration whose reply was lost is asked again under the same name.
    channel.afterUploadImage->Error.connect([weak, index](int) {
        if (auto job = weak.lock())
            job->channelOutcome(index, UploadChannel::Stage::Registering, UploadChannel::Event::TransportError);
    });
    channel.afterUploadImage->ReceiveProgress.connect(bindWeak(me, design.registrationProgress));
    channel.afterUploadImage->Connected.connect(bindWeak(me, design.registrationConnected));
    channel.getFileName->PageReceived.connect(bindWeak(me, design.nameReceived));
    channel.getFileName->Error.connect(bindWeak(me, design.nameError));
    channel.timeoutCheck->Action.connect(bindWeak(me, design.timedOut));

    channel.backOff = std::make_shared<framework::Timer>();
    channel.backOff->setMode(framework::Timer::ModeOff);
    channel.backOff->setPeriod(kBackOffPeriod);
    channel.backOff->Action.connect([weak, index] {
        if (auto job = weak.lock())
            job->backOffEnded(index);
    });
}

// ---- The channels' shared machinery ------------------------------------------

std::shared_ptr<framework::FolderItem> CCFTPUpload::imageAt(std::int32_t index) const
{
    if (index < 0 || index > lastIndex())
        return nullptr;
    return filesToUpload[static_cast<std::size_t>(index)];
}

void CCFTPUpload::abandonRequests(UploadChannel& channel)
{
    // Every reply still on its way becomes meaningless.
    ++channel.attempt;
    for (const auto* client : {&channel.getFileName, &channel.uploadImage, &channel.afterUploadImage})
        if (*client)
            (*client)->Disconnect();
    if (channel.backOff)
        channel.backOff->setMode(framework::Timer::ModeOff);
    channel.waitingRegistration = nullptr;
    channel.postHeld = false;
}

bool CCFTPUpload::openImage(UploadChannel& channel)
{
    if (channel.image && channel.imagePosition == channel.position)
        return true;
    channel.image = nullptr;
    channel.imagePosition = -1;
    channel.imageLength = 0;
    const auto item = imageAt(channel.position);
    if (!item)
        return false;
    // Opened once, without following a link put in the image's place since
    // the scan; whatever the path turns into later, this is what is sent.
    auto stream = item->OpenRegularFileNoFollow();
    if (!stream || stream->Length() > transfer::kMaxImageBytes)
        return false;
    channel.imageLength = stream->Length();
    channel.image = std::move(stream);
    channel.imagePosition = channel.position;
    return true;
}

void CCFTPUpload::takeImage(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    // While the queue file cannot be written, or the program is finishing,
    // the channel takes nothing new: the image waits where it is.
    if (hasStopped() || !started_ || finishing_ || waitsForQueue() || !channel.getFileName
        || !imageAt(channel.position))
        return;
    if (!openImage(channel)) {
        applyStep(index, UploadChannel::next({channel.stage, UploadChannel::Event::ImageUnreadable, 0, {}, 0, false}), {});
        return;
    }
    askName(index);
}

void CCFTPUpload::askName(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    abandonRequests(channel);
    channel.named = false;
    channel.nameRefusals = 0;
    channel.stage = UploadChannel::Stage::AwaitingName;
    channel.requestAttempt = channel.attempt;
    channelProgressed(index);
    // No body and no content type: the request is the path alone.
    channel.getFileName->Post(ServicePaths::webUrl(ServicePaths::getUniqueFileName));
}

void CCFTPUpload::channelOutcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status,
                                 const std::string& body)
{
    // The one guard against replies nobody waits for: a stopped job, a
    // channel that moved on, a request an earlier attempt sent.
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (hasStopped() || channel.stage != from || channel.requestAttempt != channel.attempt)
        return;
    // An answer is progress; a request that got none is not, so that a lost
    // reply is asked again one time-out after the channel last moved, not
    // one time-out after the request gave up.
    if (event != UploadChannel::Event::TransportError)
        channelProgressed(index);
    applyStep(index,
              UploadChannel::next({from, event, status, body, channel.storageRefusals, channel.named, channel.renewed,
                                   channel.nameRefusals}),
              body);
}

void CCFTPUpload::restartChannel(int index, UploadChannel::Event event)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    if (hasStopped() || !started_ || !imageAt(channel.position))
        return;
    if (channel.imagePosition != channel.position) {
        takeImage(index);
        return;
    }
    applyStep(index, UploadChannel::next({channel.stage, event, 0, {}, 0, channel.named}), {});
}

void CCFTPUpload::applyStep(int index, UploadChannel::Step step, const std::string& body)
{
    using Stage = UploadChannel::Stage;
    using Step = UploadChannel::Step;
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    // Where a channel that waits for its time-out stands: a stored image
    // keeps its name, anything earlier asks for a new one.
    const Stage waiting =
        channel.stage == Stage::Registering || channel.stage == Stage::Stored ? Stage::Stored : Stage::Idle;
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
        // The minute before the image goes again runs on a timer, so the
        // rest of the program carries on meanwhile.
        channel.stage = Stage::BackingOff;
        channel.backOff->setMode(framework::Timer::ModeSingle);
        return;
    case Step::RegisterAgain:
        abandonRequests(channel);
        channel.stage = Stage::Stored;
        registerImage(index);
        return;
    case Step::AskNameAgain:
        askName(index);
        return;
    case Step::PostAgain:
        abandonRequests(channel);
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

void CCFTPUpload::holdPost(int index, const std::string& name)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    channel.uniqueName = name;
    channel.named = true;
    channel.stage = UploadChannel::Stage::Idle;
    channel.postHeld = true;
}

void CCFTPUpload::nextImage(int index)
{
    UploadChannel& channel = channels_[static_cast<std::size_t>(index)];
    channel.image = nullptr;
    channel.imagePosition = -1;
    channel.named = false;
    channel.renewed = false;
    channel.stage = UploadChannel::Stage::Idle;
    channel.position += 3;
    if (pauseUpload || finishing_)
        return;
    if (!imagesLeft()) {
        completeJob();
        return;
    }
    if (imageAt(channel.position))
        takeImage(index);
}

void CCFTPUpload::skipImage(int index)
{
    // The image's line stays in the queue for a later resume; the row says
    // how many were left out.
    abandonRequests(channels_[static_cast<std::size_t>(index)]);
    ++unreadable_;
    showProgress();
    nextImage(index);
}

void CCFTPUpload::channelProgressed(int index)
{
    if (const auto& timer = channels_[static_cast<std::size_t>(index)].timeoutCheck)
        timer->Reset();
}

void CCFTPUpload::setTimeoutTimersRunning(bool running)
{
    for (auto& channel : channels_) {
        if (!channel.timeoutCheck)
            continue;
        if (running)
            channel.timeoutCheck->setMode(framework::Timer::ModeMultiple);
        else
            channel.timeoutCheck->setEnabled(false);
    }
}

void CCFTPUpload::cancelJob()
{
    cancelled_ = true;
    if (queueRetry_)
        queueRetry_->setMode(framework::Timer::ModeOff);
    for (auto& channel : channels_) {
        abandonRequests(channel);
        channel.stage = UploadChannel::Stage::Idle;
    }
    setTimeoutTimersRunning(false);
    if (HTTPSocketSignature_)
        HTTPSocketSignature_->Disconnect();
}

void CCFTPUpload::closeControl()
{
    for (auto& channel : channels_) {
        ++channel.attempt;
        channel.waitingRegistration = nullptr;
        channel.stage = UploadChannel::Stage::Idle;
        if (channel.backOff)
            channel.backOff->closeControl();
    }
    if (queueRetry_)
        queueRetry_->closeControl();
    ContainerControl::closeControl();
}

// ---- Handlers that forward to the channel's implementation --------------------

void CCFTPUpload::HTTPSocketGetFileName_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                     const std::string& content)
{
    channelOutcome(0, UploadChannel::Stage::AwaitingName, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketGetFileName1_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                      const std::string& content)
{
    channelOutcome(1, UploadChannel::Stage::AwaitingName, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketGetFileName2_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                      const std::string& content)
{
    channelOutcome(2, UploadChannel::Stage::AwaitingName, UploadChannel::Event::Reply, status, content);
}

// A unique-name request that cannot connect leaves its channel to the time-out.
void CCFTPUpload::HTTPSocketGetFileName_Error(int)
{
    channelOutcome(0, UploadChannel::Stage::AwaitingName, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketGetFileName1_Error(int)
{
    channelOutcome(1, UploadChannel::Stage::AwaitingName, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketGetFileName2_Error(int)
{
    channelOutcome(2, UploadChannel::Stage::AwaitingName, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketUploadImage_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                     const std::string& content)
{
    channelOutcome(0, UploadChannel::Stage::Storing, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketUploadImage1_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                      const std::string& content)
{
    channelOutcome(1, UploadChannel::Stage::Storing, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketUploadImage2_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                      const std::string& content)
{
    channelOutcome(2, UploadChannel::Stage::Storing, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketUploadImage_Error(int)
{
    channelOutcome(0, UploadChannel::Stage::Storing, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketUploadImage1_Error(int)
{
    channelOutcome(1, UploadChannel::Stage::Storing, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketUploadImage2_Error(int)
{
    channelOutcome(2, UploadChannel::Stage::Storing, UploadChannel::Event::TransportError);
}

void CCFTPUpload::HTTPSocketAfterUploadImage_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                          const std::string& content)
{
    channelOutcome(0, UploadChannel::Stage::Registering, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketAfterUploadImage1_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                           const std::string& content)
{
    channelOutcome(1, UploadChannel::Stage::Registering, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketAfterUploadImage2_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                           const std::string& content)
{
    channelOutcome(2, UploadChannel::Stage::Registering, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketAfterUploadImage_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
void CCFTPUpload::HTTPSocketAfterUploadImage1_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
void CCFTPUpload::HTTPSocketAfterUploadImage2_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
void CCFTPUpload::HTTPSocketAfterUploadImage_Connected() {}
void CCFTPUpload::HTTPSocketAfterUploadImage1_Connected() {}
void CCFTPUpload::HTTPSocketAfterUploadImage2_Connected() {}
void CCFTPUpload::HTTPSocketDebugSignature_Error(int) {}

void CCFTPUpload::TimeoutCheck_Action()
{
    channelTimedOut(0);
}

void CCFTPUpload::TimeoutCheck1_Action()
{
    channelTimedOut(1);
}

void CCFTPUpload::TimeoutCheck2_Action()
{
    channelTimedOut(2);
}

void CCFTPUpload::imageDataS3(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    takeImage(0);
}

void CCFTPUpload::imageDataS31(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    takeImage(1);
}

void CCFTPUpload::imageDataS32(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    takeImage(2);
}
