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
#include "common/ServicePaths.h"

#include <string>
#include <utility>

using framework::bindWeak;
using framework::Color;
using framework::InternetHeaders;
using framework::PropertyTable;

namespace {

// In milliseconds, so two minutes. channelProgressed() resets the timer, so the period measures
// silence on a channel and not the length of a whole upload.
constexpr int kTimeoutPeriod = 120000;
// The wait after a storage post that found no connection.
constexpr int kBackOffPeriod = 60000;
// How often a job that cannot write its queue file tries again.
constexpr int kQueueRetryPeriod = 5000;
// The least time between two of the channels' reports: the row shows their
// counts a few times a second, and its paints and the interface thread's
// turns stay off the images' way and off the processor. A channel's end is
// reported at once.
constexpr int kReportPause = 250;

// The row's three labels share this table and differ just in position, width, text and tab index.
// They are transparent, so the background that the row paints itself shows through.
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
    // Built on the first call and then shared by the row's plain sockets. It is const, so one
    // socket's settings cannot leak into another through it.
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
    // Gives the timers their period but does not start them on their work:
    // setTimeoutTimersRunning() puts them into repeating mode later.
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
    // Pointers to member functions let connectChannel() wire any of the channels with the same
    // code, while each event still reaches a handler with a name of its own.
    PageHandler nameReceived;
    ErrorHandler nameError;
    PageHandler storageReceived;
    ErrorHandler storageError;
    PageHandler registrationReceived;
    ProgressHandler registrationProgress;
    PlainHandler registrationConnected;
    PlainHandler timedOut;
};

// The position in this table is the channel number. The handlers of entry k must be those that
// pass k on: entry 1 names HTTPSocketUploadImage1_PageReceived, which reports for channel 1. If
// two entries were mixed up, a reply would be credited to the wrong channel's image.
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

// The channels are held by a shared pointer because their threads hold them too, so they can
// outlive the job for as long as a thread still needs them.
CCFTPUpload::CCFTPUpload()
    : channels_(std::make_shared<UploadChannels>())
{
}

CCFTPUpload::~CCFTPUpload()
{
    // The channels' threads hold the channels, never the job: they end now.
    channels_->stopThreads();
}

// Works only once a shared_ptr owns the job, so it cannot be used in the constructor. That is why
// the events are wired in CreateControls0() and not when the object is made. The cast is needed
// because shared_from_this() comes from a base class.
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

// The nineteen controls are made in a fixed, uneven order: channel 0's storage socket comes before
// the labels, and those of channels 1 and 2 after them. Grouping them by channel would change that
// order. The wiring of the channels waits until the end, because it reaches through the pointers
// of each channel's sockets and timer.
void CCFTPUpload::CreateControls0()
{
    const auto me = self();
    auto& ch = rowChannels_;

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

    // Must follow the loops above: connectChannel() uses the three sockets and the time-out timer
    // of its channel without testing them for null.
    for (int k = 0; k < kChannels; ++k)
        connectChannel(k);

    // Not a control of the row: the job's own retry of a queue write that failed.
    queueRetry_ = std::make_shared<framework::Timer>();
    // Stays off until a queue write has failed. It is made without addControl(), so cancelJob()
    // and closeControl() have to deal with it by name.
    queueRetry_->setMode(framework::Timer::ModeOff);
    queueRetry_->setPeriod(kQueueRetryPeriod);
    queueRetry_->Action.connect(bindWeak(me, &CCFTPUpload::retryQueueWrites));
    listenToChannels();
}

// Sets up the way reports travel from the channels to the row. A report runs applyReport(), and
// the pause timer, when it fires, tells the channels that the next one may come. The existing
// timer doubles as the mark that this was done, so a second call changes nothing and leaves one
// timer and one handler.
void CCFTPUpload::listenToChannels()
{
    if (reportPause_)
        return;
    // The handlers hold the job weakly. The job owns the timer and the channels, so a strong
    // reference stored in either would form a cycle, and the destructor that stops the threads
    // would not run.
    const std::weak_ptr<CCFTPUpload> weak = self();
    reportPause_ = std::make_shared<framework::Timer>();
    reportPause_->setMode(framework::Timer::ModeOff);
    reportPause_->setPeriod(kReportPause);
    reportPause_->Action.connect([weak] {
        if (const auto job = weak.lock())
            job->channels_->reportsMayCome();
    });
    // A report that comes after the job is gone finds the weak pointer empty and is dropped.
    channels_->setReportHandler([weak] {
        if (const auto job = weak.lock())
            job->applyReport();
    });
}

// Wires one channel from its row in kChannelDesigns. What the sockets deliver ends in
// channelOutcome() or channelProgressed(), and what the timers deliver in channelTimedOut() or
// backOffEnded(). Call it once per channel, since each call connects the handlers and makes a new
// back-off timer.
void CCFTPUpload::connectChannel(int index)
{
    const auto me = self();
    const ChannelDesign& design = kChannelDesigns[index];
    RowChannel& channel = rowChannels_[static_cast<std::size_t>(index)];

    channel.uploadImage->Error.connect(bindWeak(me, design.storageError));
    channel.uploadImage->PageReceived.connect(bindWeak(me, design.storageReceived));
    // Bytes going out count as progress, so a large image on a slow line is not timed out.
    std::weak_ptr<CCFTPUpload> weak = me;
    // The byte counts are ignored: that something was sent is enough to put the time-out off. The
    // index is captured by value, because the parameter is gone when the event comes.
    channel.uploadImage->SendProgress.connect([weak, index](std::int64_t, std::int64_t) {
        if (auto job = weak.lock())
            job->channelProgressed(index);
    });
    channel.afterUploadImage->PageReceived.connect(bindWeak(me, design.registrationReceived));
    // A registration whose reply was lost is asked again under the same name.
    channel.afterUploadImage->Error.connect([weak, index](int) {
        // The stage named here is the one this socket serves, not one read from the channel when
        // the event arrives. The same holds for the handlers further down, so an event always says
        // which request it belongs to.
        if (auto job = weak.lock())
            job->channelOutcome(index, UploadChannel::Stage::Registering, UploadChannel::Event::TransportError);
    });
    channel.afterUploadImage->ReceiveProgress.connect(bindWeak(me, design.registrationProgress));
    channel.afterUploadImage->Connected.connect(bindWeak(me, design.registrationConnected));
    channel.getFileName->PageReceived.connect(bindWeak(me, design.nameReceived));
    channel.getFileName->Error.connect(bindWeak(me, design.nameError));
    channel.timeoutCheck->Action.connect(bindWeak(me, design.timedOut));

    // Made directly and not with addControl(), so it is no control of the row, and closeControl()
    // has to close it separately.
    channel.backOff = std::make_shared<framework::Timer>();
    channel.backOff->setMode(framework::Timer::ModeOff);
    channel.backOff->setPeriod(kBackOffPeriod);
    channel.backOff->Action.connect([weak, index] {
        if (auto job = weak.lock())
            job->backOffEnded(index);
    });
}

// ---- What the job does with its channels -------------------------------------------

CCFTPUpload::ChannelView CCFTPUpload::channel(int index) const
{
    // Joins the two halves of a channel for a caller: the upload state, which the channels keep,
    // and the controls, which the row keeps.
    ChannelView view;
    // The cast assigns just the UploadChannel part of the view and leaves the control pointers to
    // the lines below. The view is a copy, so changing its state does not change the channel.
    static_cast<UploadChannel&>(view) = channels_->channel(index);
    // at() throws for an index outside the row; a negative one turns into a huge number in the
    // cast and is caught the same way.
    const RowChannel& row = rowChannels_.at(static_cast<std::size_t>(index));
    view.getFileName = row.getFileName;
    view.uploadImage = row.uploadImage;
    view.afterUploadImage = row.afterUploadImage;
    view.timeoutCheck = row.timeoutCheck;
    view.backOff = row.backOff;
    view.busy = channels_->busy(index);
    return view;
}

// The reply and error handlers of the three channels meet here, so the job itself takes no
// decision on them; the channels do. `from` names the stage whose request has ended. Error
// handlers leave out status and body, as they have no reply to give.
void CCFTPUpload::channelOutcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status,
                                 const std::string& body)
{
    channels_->outcome(index, from, event, status, body);
}

void CCFTPUpload::channelProgressed(int index)
{
    // The timer is null until CreateControls0() has run, and progress is then still passed on to
    // the channels.
    if (const auto& timer = rowChannels_[static_cast<std::size_t>(index)].timeoutCheck)
        timer->Reset();
    channels_->progressed(index);
}

void CCFTPUpload::backOffEnded(int index)
{
    // Comes first, so that the addresses have been refreshed by the time the channel is told that
    // its wait is over.
    refreshAddresses();
    // The attempt number kept with the row goes along, so the channels are told which attempt the
    // ended wait belonged to.
    channels_->backOffEnded(index, rowChannels_[static_cast<std::size_t>(index)].backOffAttempt);
}

// Starts or stops the time-outs of all three channels together. Once running, a timer repeats, so
// a channel that stays silent is reported again after each further two minutes. Channels whose
// timer has not been made yet are skipped, which lets a job be cancelled before its row exists.
void CCFTPUpload::setTimeoutTimersRunning(bool running)
{
    for (auto& channel : rowChannels_) {
        if (!channel.timeoutCheck)
            continue;
        if (running)
            channel.timeoutCheck->setMode(framework::Timer::ModeMultiple);
        else
            channel.timeoutCheck->setEnabled(false);
    }
}

// Stops the work but leaves the row and its controls in place, whereas closeControl() takes them
// down as well. The two also differ in what they pass to stop(): true here, false there.
void CCFTPUpload::cancelJob()
{
    // Set before anything is stopped, so code that runs because of the stopping already finds the
    // job cancelled.
    cancelled_ = true;
    channels_->stop(true);
    // The retry and back-off timers are switched off after the channels have stopped; left
    // running, they would call back into a cancelled job.
    if (queueRetry_)
        queueRetry_->setMode(framework::Timer::ModeOff);
    for (auto& channel : rowChannels_)
        if (channel.backOff)
            channel.backOff->setMode(framework::Timer::ModeOff);
    setTimeoutTimersRunning(false);
    // The signature request belongs to the job and not to a channel, so stopping the channels does
    // not end it.
    if (HTTPSocketSignature_)
        HTTPSocketSignature_->Disconnect();
}

// Closes what the job made without addControl(), namely the back-off, retry and report timers,
// before the base class closes the row. The channels are stopped first, so that they do not start
// new work while their timers go.
void CCFTPUpload::closeControl()
{
    channels_->stop(false);
    for (auto& channel : rowChannels_)
        if (channel.backOff)
            channel.backOff->closeControl();
    if (queueRetry_)
        queueRetry_->closeControl();
    if (reportPause_)
        reportPause_->closeControl();
    // A pause cut short by the close would hold the reports back for good.
    channels_->reportsMayCome();
    // Comes last, so the steps above still work on a row that is whole.
    ContainerControl::closeControl();
}

// ---- Handlers that forward to the channel's implementation --------------------

void CCFTPUpload::HTTPSocketGetFileName_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                     const std::string& content)
{
    // Status and body are handed on unjudged. A reply is therefore an Event::Reply whatever its
    // status, and a refusal by the service must be recognised from the status or the text;
    // TransportError is kept for the socket's own errors.
    channelOutcome(0, UploadChannel::Stage::AwaitingName, UploadChannel::Event::Reply, status, content);
}

void CCFTPUpload::HTTPSocketGetFileName1_PageReceived(const std::string&, int status, const InternetHeaders&,
                                                      const std::string& content)
{
    // The digit at the end of a handler's name is the channel number, and no digit means channel
    // 0. The number passed on must agree with the handler's place in kChannelDesigns.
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
    // Differs from the name replies in the stage alone. An image passes through AwaitingName,
    // Storing and Registering, each served by a socket of its own, so the handler knows the stage
    // without asking the channel.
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
    // The socket's error number is dropped, so the channels cannot tell one kind of connection
    // failure from another.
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
    // The reply to the last of an image's three requests. Its error counterpart is no named method
    // but the lambda in connectChannel(), which reports a TransportError for the same stage.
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

// Empty on purpose of the wiring table, which needs a member for each event. As nothing is done
// here, the arriving bytes of a registration reply do not put the time-out off; outgoing image
// bytes do.
void CCFTPUpload::HTTPSocketAfterUploadImage_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
void CCFTPUpload::HTTPSocketAfterUploadImage1_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
void CCFTPUpload::HTTPSocketAfterUploadImage2_ReceiveProgress(std::int64_t, std::int64_t, const std::string&) {}
// Likewise, a connection that has merely opened does not count as progress.
void CCFTPUpload::HTTPSocketAfterUploadImage_Connected() {}
void CCFTPUpload::HTTPSocketAfterUploadImage1_Connected() {}
void CCFTPUpload::HTTPSocketAfterUploadImage2_Connected() {}
void CCFTPUpload::HTTPSocketDebugSignature_Error(int) {}

void CCFTPUpload::TimeoutCheck_Action()
{
    // The timer knows just its channel, not the stage that went silent, so the index is all that
    // can be passed on.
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

// The arguments are ignored. takeImage() is given the channel number alone, so a caller cannot
// choose the image through the file it passes.
void CCFTPUpload::imageDataS3(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    channels_->takeImage(0);
}

void CCFTPUpload::imageDataS31(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    // The name reads as "S3" followed by channel 1, not as a number 31; the same goes for the next
    // method and channel 2.
    channels_->takeImage(1);
}

void CCFTPUpload::imageDataS32(const std::shared_ptr<framework::FolderItem>&, const std::string&, bool, std::int32_t)
{
    channels_->takeImage(2);
}
