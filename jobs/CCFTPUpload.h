#pragma once

#include "framework/ContainerControl.h"
#include "jobs/MainWindowForJobs.h"
#include "jobs/UploadChannel.h"
#include "jobs/UploadQueueFile.h"

#include <array>
#include <cstdint>
#include <memory>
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
    // The channels' positions: the index of each one's current image.
    std::int32_t& counter() { return channels_[0].position; }
    std::int32_t& counter1() { return channels_[1].position; }
    std::int32_t& counter2() { return channels_[2].position; }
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
    bool jobFinished = false;
    // The unique names of the channels' current images.
    std::string& newName1() { return channels_[0].uniqueName; }
    std::string& newName2() { return channels_[1].uniqueName; }
    std::string& newName3() { return channels_[2].uniqueName; }
    bool pauseUpload = false;
    std::string policy;
    std::string signature;
    bool updatingFile = false;

    // ---- The row's controls, in creation order ------------------------------

    const std::shared_ptr<framework::ProgressBar>& uploadProgressBar() const { return uploadProgressBar_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage() const { return channels_[0].uploadImage; }
    const std::shared_ptr<framework::Label>& LabelEventName() const { return LabelEventName_; }
    const std::shared_ptr<framework::Label>& LabelColName() const { return LabelColName_; }
    const std::shared_ptr<framework::Label>& LabelStatus() const { return LabelStatus_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage1() const { return channels_[1].uploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketUploadImage2() const { return channels_[2].uploadImage; }
    const std::shared_ptr<framework::HTTPSecureSocket>& HTTPSocketSignature() const { return HTTPSocketSignature_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketDebugSignature() const { return HTTPSocketDebugSignature_; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage() const { return channels_[0].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage1() const { return channels_[1].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketAfterUploadImage2() const { return channels_[2].afterUploadImage; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName() const { return channels_[0].getFileName; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName1() const { return channels_[1].getFileName; }
    const std::shared_ptr<framework::HTTPSocket>& HTTPSocketGetFileName2() const { return channels_[2].getFileName; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck() const { return channels_[0].timeoutCheck; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck1() const { return channels_[1].timeoutCheck; }
    const std::shared_ptr<framework::Timer>& TimeoutCheck2() const { return channels_[2].timeoutCheck; }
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
    bool waitsForQueue() const { return mergeOwed_ || !unremoved_.empty(); }
    // Finishing for a quit: what the service is answering now is heard and
    // its lines removed; nothing else is sent. Done when nothing is left to
    // hear.
    void finishUp();
    bool finishedUp() const;
    // The channel's state, for the uploads window and tests.
    const UploadChannel& channel(int index) const { return channels_.at(static_cast<std::size_t>(index)); }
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

    // The one implementation behind each channel's set of handlers: every
    // outcome goes through channelOutcome, which drops what no request of
    // the channel waits for and lets UploadChannel::next choose the step.
    void channelOutcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status = 0,
                        const std::string& body = {});
    void restartChannel(int index, UploadChannel::Event event);
    void applyStep(int index, UploadChannel::Step step, const std::string& body);
    void takeImage(int index);
    bool openImage(UploadChannel& channel);
    void askName(int index);
    void storeImage(int index, const std::string& name);
    void registerImage(int index);
    void imageRegistered(int index);
    void skipImage(int index);
    void holdPost(int index, const std::string& name);
    void nextImage(int index);
    void backOffEnded(int index);
    void channelProgressed(int index);
    void channelTimedOut(int index);
    void abandonRequests(UploadChannel& channel);
    void queueLineRemoved(int channelIndex, const std::string& line, const UploadQueueFile::Result& result);
    void queueLinesWritten(bool heldPosts, const UploadQueueFile::Result& result);
    void queueWriteFailed(const UploadQueueFile::Result& result);
    void retryQueueWrites();
    // Sends what waited for the queue file, and takes images again once
    // nothing waits any more.
    void continueAfterQueue();
    // No image goes to storage before the job's lines are in the queue file.
    bool postsHeld() const { return mergesUnderWay_ > 0 || mergeOwed_; }
    // A channel's registration waits while its previous image's line is
    // still in the queue file, or while the job's own lines are not yet.
    bool registrationHeld(const UploadChannel& channel) const { return channel.removalPending || postsHeld(); }
    void sendWaitingRegistration(UploadChannel& channel);
    void storageRefusedTooOften();
    // A refused channel waits for a fresh policy and signature of the job's own.
    void renewPermit(int index);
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
    void applyRowLabels();
    void setTimeoutTimersRunning(bool running);
    bool parseSignatureReply(const std::string& content);
    std::int32_t lastIndex() const { return static_cast<std::int32_t>(filesToUpload.size()) - 1; }
    std::shared_ptr<framework::FolderItem> imageAt(std::int32_t index) const;

    std::array<UploadChannel, kChannels> channels_;
    std::shared_ptr<framework::ProgressBar> uploadProgressBar_;
    std::shared_ptr<framework::Label> LabelEventName_;
    std::shared_ptr<framework::Label> LabelColName_;
    std::shared_ptr<framework::Label> LabelStatus_;
    std::shared_ptr<framework::HTTPSecureSocket> HTTPSocketSignature_;
    std::shared_ptr<framework::HTTPSocket> HTTPSocketDebugSignature_;
    std::shared_ptr<framework::Canvas> CanvasCancel_;

    bool cancelled_ = false;
    bool failed_ = false;
    // A refused channel asked for a policy, and one has come since: the job
    // posts with its own from then on, a main window open or not.
    bool permitAsked_ = false;
    bool permitRenewed_ = false;
    // The start's check passed and the channels were started.
    bool started_ = false;
    std::int32_t unreadable_ = 0;
    std::string queueProblem_;
    // Why the job waits for the queue file, for its row; empty when it does not.
    std::string queueWaiting_;
    // The start's lines, until they are in the file.
    std::vector<std::string> lines_;
    // The start's lines could not be written: nothing is posted until they are.
    bool mergeOwed_ = false;
    // Registered images whose lines could not be taken out: their channels
    // register nothing more until they are.
    struct Unremoved final {
        int channel = -1;
        std::string line;
    };
    std::vector<Unremoved> unremoved_;
    int retriesUnderWay_ = 0;
    std::shared_ptr<framework::Timer> queueRetry_;
    bool queueMessageShown_ = false;
    bool finishing_ = false;
    bool completing_ = false;
    // The completion's wait is over; the job ends when its last removal is written.
    bool completionDue_ = false;
    int removalsUnderWay_ = 0;
    // Merges of the job's lines that its posts wait for.
    int mergesUnderWay_ = 0;
};
