#pragma once

#include "framework/ContainerControl.h"
#include "jobs/MainWindowForJobs.h"
#include "jobs/UploadChannel.h"
#include "jobs/UploadChannels.h"
#include "jobs/UploadQueueFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace framework {
class Canvas;
class FolderItem;
class Graphics;
class HTTPSecureSocket;
class HTTPSocket;
class InternetHeaders;
class Label;
class ProgressBar;
class Timer;
struct Rect;
} // namespace framework

// One upload job, drawn as one 300 by 86 row of the uploads window. It holds
// the images to send and where they go, and moves three of them at a time,
// one on each of its channels: a unique name from the service, the storage
// post, the registration. Every image of a started job that the service has
// not registered yet has its line in the upload queue file.
//
// The job's logic outlives its row: once the uploads window has closed, the
// row's controls report isGone() and every step that needs them stops.
// Creators hold the job through std::shared_ptr (see the creation steps in
// WindowFTPUpload.h); the controls reach the job through weak references.
//
// The channels run off the interface thread (UploadChannels.h): the row's
// clients are the settings their requests go out with, its timers send them
// their time-outs and back-offs' ends, and the row shows what their reports
// tell, a few times a second at most.
//
// The members of the image transfer live in transfer/, the rest in jobs/.
class CCFTPUpload final : public framework::ContainerControl {
public:
    static constexpr int kChannels = 3;
    static constexpr std::int32_t kRowWidth = 300;
    static constexpr std::int32_t kRowHeight = 86;
    // Storage refusals in a row on one channel after which the job gives up.
    static constexpr int kMaxStorageRefusals = UploadChannel::kMaxStorageRefusals;

    CCFTPUpload();
    ~CCFTPUpload() override;
    CCFTPUpload(const CCFTPUpload&) = delete;
    CCFTPUpload& operator=(const CCFTPUpload&) = delete;

    // ---- Properties --------------------------------------------------------

    std::string accountNo;
    std::int32_t bgColor = 0;
    bool buildCatsFromFolders = false;
    bool buildCollectionFromFolders = false;
    std::string categoryName;
    std::int32_t catId = 0;
    std::vector<std::string> catNameArray;
    std::vector<std::int32_t> colIdArray;
    std::int32_t collectionId = 0;
    std::string collectionName;
    std::vector<std::string> colNameArray;
    // A channel's position, the index of its current image, read and set
    // through the channels, which move it on as they register.
    class Position final {
    public:
        Position(UploadChannels& channels, int index) : channels_(channels), index_(index) {}
        operator std::int32_t() const { return channels_.position(index_); }
        Position& operator=(std::int32_t value)
        {
            channels_.setPosition(index_, value);
            return *this;
        }

    private:
        UploadChannels& channels_;
        int index_;
    };
    Position counter() { return {*channels_, 0}; }
    Position counter1() { return {*channels_, 1}; }
    Position counter2() { return {*channels_, 2}; }
    // Images the service has registered since the job last started.
    std::int32_t counter3 = 0;
    bool doingFileChanges = false;
    std::int32_t eventId = 0;
    std::string eventName;
    bool favSelected = false;
    std::vector<std::shared_ptr<framework::FolderItem>> filesToUpload;
    bool isInitialized = false;
    // The main window as its maker hands it over; without one the job reads
    // no main window and lends nothing to one.
    std::shared_ptr<MainWindowForJobs> mainWindow;
    // Every image's line is in the queue file already (a resumed job's): its
    // registrations need not wait for the start's merge of its lines.
    bool linesAlreadyQueued = false;
    // The job's lines go to the queue file now, before its row is made: the
    // first posts wait for them, not for the row as well. Once the job
    // starts, it goes on with this merge instead of making its own.
    void queueImagesAhead();
    bool jobFinished = false;
    // The unique names of the channels' current images.
    std::string newName1() const { return channels_->channel(0).uniqueName; }
    std::string newName2() const { return channels_->channel(1).uniqueName; }
    std::string newName3() const { return channels_->channel(2).uniqueName; }
    bool pauseUpload = false;
    std::string policy;
    std::string signature;
    bool updatingFile = false;

    // ---- The row's controls, in creation order ------------------------------

    const std::shared_ptr<framework::ProgressBar>& uploadProgressBar() const { return uploadProgressBar_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage() const { return rowChannels_[0].uploadImage; }
    const std::shared_ptr<framework::Label>& LabelEventName() const { return LabelEventName_; }
    const std::shared_ptr<framework::Label>& LabelColName() const { return LabelColName_; }
    const std::shared_ptr<framework::Label>& LabelStatus() const { return LabelStatus_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage1() const { return rowChannels_[1].uploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage2() const { return rowChannels_[2].uploadImage; }
    const std::shared_ptr<framework::HTTPSecureSocket>& HTTPSocketSignature() const { return HTTPSocketSignature_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketDebugSignature() const { return HTTPSocketDebugSignature_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage() const { return rowChannels_[0].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage1() const { return rowChannels_[1].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage2() const { return rowChannels_[2].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName() const { return rowChannels_[0].getFileName; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName1() const { return rowChannels_[1].getFileName; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName2() const { return rowChannels_[2].getFileName; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck() const { return rowChannels_[0].timeoutCheck; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck1() const { return rowChannels_[1].timeoutCheck; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck2() const { return rowChannels_[2].timeoutCheck; }
    const std::shared_ptr<framework::Canvas>& CanvasCancel() const { return CanvasCancel_; }

    // ---- Handlers of the controls' events -----------------------------------
    // Each channel's set forwards to the one implementation below.

    void HTTPSocketUploadImage_Error(int code);
    void HTTPSocketUploadImage_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                            const std::string& content);
    void HTTPSocketUploadImage1_Error(int code);
    void HTTPSocketUploadImage1_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                             const std::string& content);
    void HTTPSocketUploadImage2_Error(int code);
    void HTTPSocketUploadImage2_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                             const std::string& content);
    void HTTPSocketSignature_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                          const std::string& content);
    void HTTPSocketDebugSignature_PageReceived(const std::string& url, int status,
                                               const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketDebugSignature_Error(int code);
    void HTTPSocketAfterUploadImage_PageReceived(const std::string& url, int status,
                                                 const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketAfterUploadImage_ReceiveProgress(std::int64_t bytesReceived, std::int64_t totalBytes,
                                                    const std::string& newData);
    void HTTPSocketAfterUploadImage_Connected();
    void HTTPSocketAfterUploadImage1_PageReceived(const std::string& url, int status,
                                                  const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketAfterUploadImage1_Connected();
    void HTTPSocketAfterUploadImage1_ReceiveProgress(std::int64_t bytesReceived, std::int64_t totalBytes,
                                                     const std::string& newData);
    void HTTPSocketAfterUploadImage2_PageReceived(const std::string& url, int status,
                                                  const framework::InternetHeaders& headers, const std::string& content);
    void HTTPSocketAfterUploadImage2_Connected();
    void HTTPSocketAfterUploadImage2_ReceiveProgress(std::int64_t bytesReceived, std::int64_t totalBytes,
                                                     const std::string& newData);
    void HTTPSocketGetFileName_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                            const std::string& content);
    void HTTPSocketGetFileName_Error(int code);
    void HTTPSocketGetFileName1_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                             const std::string& content);
    void HTTPSocketGetFileName1_Error(int code);
    void HTTPSocketGetFileName2_PageReceived(const std::string& url, int status, const framework::InternetHeaders& headers,
                                             const std::string& content);
    void HTTPSocketGetFileName2_Error(int code);
    void TimeoutCheck_Action();
    void TimeoutCheck1_Action();
    void TimeoutCheck2_Action();
    void CanvasCancel_Open();
    void CanvasCancel_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas);
    bool CanvasCancel_MouseDown(int x, int y);

    // ---- Operations ----------------------------------------------------------

    // Starts the next job of the uploads window that has not been started.
    void activateNextFolderUploadInQueue();
    // Switches the time-out timers of the job at `index` of the uploads
    // window's list on ("Enable") or off ("Disable"), not this job's own.
    void enableAndDisableTimeoutCheckTimers(std::int32_t index, const std::string& action);
    // A short identifier from the date, the time of day and a random number.
    std::string generateUniqueAlbumID();
    // The text after the last "." of the file's name, in lower case.
    std::string getFileExtention(const std::shared_ptr<framework::FolderItem>& file);
    // The older single-request upload of one image, on channel 0, 1 or 2.
    void imageData(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool flag,
                   std::int32_t index);
    void imageData1(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool flag,
                    std::int32_t index);
    void imageData2(const std::shared_ptr<framework::FolderItem>& file, const std::string& address, bool flag,
                    std::int32_t index);
    // The channels' starts: ask for a unique name for the image at the
    // channel's position (the arguments are not read).
    void imageDataS3(const std::shared_ptr<framework::FolderItem>& file, const std::string& text, bool flag,
                     std::int32_t index);
    void imageDataS31(const std::shared_ptr<framework::FolderItem>& file, const std::string& text, bool flag,
                      std::int32_t index);
    void imageDataS32(const std::shared_ptr<framework::FolderItem>& file, const std::string& text, bool flag,
                      std::int32_t index);
    // Starts the job: row labels, queue lines, then the channels.
    void initialize();
    // The first channels' unique names, asked for before the job has its
    // images or its row (see UploadChannels::askNamesAhead).
    void askNamesAhead(int count);
    // Restarts the uploads window's connectivity countdown (the number is not read).
    void ResetInternetConnectionCheckTimer(std::int32_t channelNumber);
    // Sends channel 1, 2 or 3's current image again; always False.
    bool ResetTheSocket(std::int32_t channelNumber);
    // Restarts every channel that has an image left, or completes the job; always False.
    bool ResumeUpload();
    // The end of a job: the next waiting job starts, finished jobs' timers stop.
    void showClearButton();
    // Removes the queue line of the job's image at `path` (the index is not read).
    void UpdateFile(const std::string& path, std::int32_t index);
    // Sends the registration of one stored image on channel 0, 1 or 2.
    void UpdateTheDataBase(bool favourites, const std::string& accountNumber, const std::string& eventIdText,
                           const std::string& creationDate, std::int32_t collection, std::int32_t category,
                           const std::string& fileSize, const std::string& fileName, const std::string& uniqueName,
                           std::int32_t channelNumber);
    // Checks the job and starts up to three channels.
    void UploadImages();

    // ---- State beyond the record ------------------------------------------------

    // Cancelled with its row's button: it sends nothing any more.
    bool isCancelled() const { return cancelled_; }
    // Given up after the storage refused its images again and again.
    bool hasFailed() const { return failed_; }
    // Cancelled or failed: nothing restarts it.
    bool hasStopped() const { return cancelled_ || failed_; }
    // A write of the queue file failed: the job takes no new image until a
    // retried write succeeds, which it tries again and again by itself.
    bool waitsForQueue() const { return channels_->waitsForQueue(); }
    // Finishing for a quit: what the service is answering now is heard and
    // its lines removed; nothing else is sent. Done when nothing is left to
    // hear.
    void finishUp();
    bool finishedUp() const;
    // A channel as the interface thread sees it: its state at the moment of
    // asking, and its timers on the row.
    struct ChannelView final : UploadChannel {
        // The row's clients of the channel, whose settings its requests take.
        std::shared_ptr<framework::HTTPSocket> getFileName;
        std::shared_ptr<framework::HTTPSocket> uploadImage;
        std::shared_ptr<framework::HTTPSocket> afterUploadImage;
        std::shared_ptr<framework::Timer> timeoutCheck;
        std::shared_ptr<framework::Timer> backOff;
        // A request of it (or its image's opening) is under way or about to start.
        bool busy = false;
    };
    ChannelView channel(int index) const;
    // The queue line of one of the job's images, by its middle-field rules.
    std::string queueLineFor(const std::string& imagePath) const;

    // Images of this start that could not be opened for sending; their lines stay queued.
    std::int32_t unreadableImages() const { return unreadable_; }

    // Stops everything the job has under way: requests abandoned, timers
    // stopped. The job never sends anything again.
    void cancelJob();

    void closeControl() override;

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Paint(framework::Graphics& g, const std::vector<framework::Rect>& areas) override;

private:
    std::shared_ptr<CCFTPUpload> self();
    void CreateControls0();
    void LinkCC();
    void connectChannel(int index);
    void listenToChannels();

    // The replies to the row's own clients go to the channels like those of
    // their own requests.
    void channelOutcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status = 0,
                        const std::string& body = {});
    void channelProgressed(int index);
    void channelTimedOut(int index);
    void backOffEnded(int index);
    // What the channels' reports tell, shown on the row and acted on here.
    void applyReport();
    void registrationsReported(const UploadChannels::Report& report);
    void queueWriteFailed(const UploadQueueFile::Result& result);
    void queueWritable();
    void retryQueueWrites();
    void storageRefusedTooOften();
    void askForPermit();
    // What the channels need of the job when it starts.
    UploadChannels::Setup channelSetup() const;
    // The channels send to the addresses the settings hold now.
    void refreshAddresses();
    // The main window's policy and signature while one is open.
    std::optional<UploadChannels::Permit> mainWindowPermit() const;
    UploadChannels::Client clientOf(const std::shared_ptr<framework::HTTPSocket>& socket) const;
    // Images neither registered nor left out as unreadable.
    bool imagesLeft() const { return counter3 + unreadable_ <= lastIndex(); }
    // What went wrong so far, for the row; empty when nothing did.
    std::string problems() const;
    void showProgress();

    // The job's completion, after its last image was registered, and its
    // end once the wait is over and every line of it is out of the file.
    void completeJob();
    void endJob();
    void recordImagesInQueue();
    std::vector<std::string> queueLines(bool& refused) const;
    // The line of the image at `index` of filesToUpload (empty for none).
    std::string imageLine(std::size_t index) const;
    bool linesMergedAhead_ = false;
    // Whether an image was left out of those lines (its path breaks a line).
    bool linesRefusedAhead_ = false;
    // Each image's line, made when the lines went out ahead, until the start.
    std::vector<std::string> imageLines_;
    void applyRowLabels();
    void setTimeoutTimersRunning(bool running);
    bool parseSignatureReply(const std::string& content);
    std::int32_t lastIndex() const { return static_cast<std::int32_t>(filesToUpload.size()) - 1; }

    // The row's members of one channel.
    struct RowChannel final {
        std::shared_ptr<framework::HTTPSocket> getFileName;       // HTTPSocketGetFileName...
        std::shared_ptr<framework::HTTPSocket> uploadImage;       // HTTPSocketUploadImage...
        std::shared_ptr<framework::HTTPSocket> afterUploadImage;  // HTTPSocketAfterUploadImage...
        std::shared_ptr<framework::Timer> timeoutCheck;           // TimeoutCheck...
        // The wait after a failed storage connection; not a control of the row.
        std::shared_ptr<framework::Timer> backOff;
        // The channel's attempt the running back-off belongs to.
        std::uint64_t backOffAttempt = 0;
    };

    const std::shared_ptr<UploadChannels> channels_;
    std::array<RowChannel, kChannels> rowChannels_;
    std::shared_ptr<framework::ProgressBar> uploadProgressBar_;
    std::shared_ptr<framework::Label> LabelEventName_;
    std::shared_ptr<framework::Label> LabelColName_;
    std::shared_ptr<framework::Label> LabelStatus_;
    std::shared_ptr<framework::HTTPSecureSocket> HTTPSocketSignature_;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketDebugSignature_;
    std::shared_ptr<framework::Canvas> CanvasCancel_;
    // Between two reports of the channels: a few a second are enough for the row.
    std::shared_ptr<framework::Timer> reportPause_;

    bool cancelled_ = false;
    bool failed_ = false;
    // A refused channel asked for a policy, and none has come since.
    bool permitAsked_ = false;
    // The start's check passed and the channels were started.
    bool started_ = false;
    std::int32_t unreadable_ = 0;
    std::string queueProblem_;
    // Why the job waits for the queue file, for its row; empty when it does not.
    std::string queueWaiting_;
    std::shared_ptr<framework::Timer> queueRetry_;
    bool queueMessageShown_ = false;
    bool finishing_ = false;
    bool completing_ = false;
    // The completion's wait is over; the job ends when its last removal is written.
    bool completionDue_ = false;
};
