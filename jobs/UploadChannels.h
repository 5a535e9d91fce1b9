#pragma once

#include "framework/HttpRequestRunner.h"
#include "jobs/UploadChannel.h"
#include "jobs/UploadQueueFile.h"
#include "transfer/StorageForm.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace framework {
class BinaryStream;
class FolderItem;
} // namespace framework

// The three channels of a job, off the interface thread. Each channel runs its
// image's requests on a worker thread of its own, one after the other as the
// floor of the benchmark does: the unique name, the storage post, the wait
// for the channel's previous line to be out of the queue file, the
// registration, the removal of the image's line, the next image. Where a
// reply arrives, UploadChannel::next decides the step, and the step is taken
// there and then, with no hand-over to another thread.
//
// Everything else reaches a channel as a message, which takes effect in the
// caller's thread under the job's lock, never waiting for a request: the
// interface thread's time-outs, restarts after an outage, the end of a
// back-off, a fresh policy, the finishing of a quit and the cancel (which cuts
// the request under way); the queue writer's answers come on the writer's own
// thread. The interface thread is told what it shows (counts, the channels'
// progress for their time-out timers, the events it acts on) through reports,
// which the job asks for whenever something changed and takes at most a few
// times a second.
//
// The crash guarantee is the one the channels kept on the interface thread:
// no image is posted before the job's lines are in the file, and a channel's
// registration waits until its previous image's line is out of it, so that a
// kill leaves at most one registered image per channel listed.
class UploadChannels final : public std::enable_shared_from_this<UploadChannels> {
public:
    static constexpr int kChannels = 3;

    struct Permit final {
        std::string policy;
        std::string signature;
    };

    // How one kind of request of the channels goes out, as the row's client
    // for it is set.
    struct Client final {
        std::string address;
        int port = 0;
        std::string proxyAddress;
        int proxyPort = 0;
        bool secure = false;
        // Already at the test seams' time scale.
        int timeoutMilliseconds = 60000;
        bool resendOnStaleConnection = true;
    };

    // What the channels need of the job, read on the interface thread when
    // it starts; nothing of it changes afterwards.
    struct Setup final {
        // The job's images, each with its queue line. The items are the
        // channels' own copies: only the channels' threads use them.
        struct Image final {
            std::shared_ptr<framework::FolderItem> item;
            std::string line;
        };
        std::vector<Image> images;
        std::string uniqueNameUrl;
        std::string registrationUrl;  // the path; the query follows
        std::string storageUrl;
        std::string accessKeyId;
        // Upper-cased for the key and the registration, as the job holds it
        // once its first image went to storage.
        std::string accountNo;
        std::int32_t eventId = 0;
        std::int32_t collectionId = 0;
        std::int32_t catId = 0;
        bool favourites = false;
        bool catsFromFolders = false;
        bool pauseUpload = false;
        Client nameClient;
        Client storageClient;
        Client registrationClient;
    };

    // What the interface thread takes with each report: what happened since
    // the last one, and where the job stands now.
    struct Report final {
        int registered = 0;
        int unreadable = 0;
        // The channels that made progress: their time-out timers count again.
        std::array<bool, kChannels> progressed{};
        // The position of the last registered image's next, for the row's
        // per-image name; -1 when none was registered.
        std::int32_t nextOfRegistered = -1;
        // Back-offs begun, by channel and the attempt they belong to.
        std::vector<std::pair<int, std::uint64_t>> backOffs;
        // A refused channel waits for a fresh policy and signature.
        bool permitWanted = false;
        // The storage refused again and again: the job has stopped.
        bool stoppedForRefusals = false;
        // An image went to storage: the job's account number is held upper-cased.
        bool posted = false;
        // A write of the queue file failed (the first failure since the last report).
        std::optional<UploadQueueFile::Result> queueFailure;
        // Nothing waits for the queue file any more.
        bool queueWritable = false;
        bool waitsForQueue = false;
        int mergesUnderWay = 0;
        int removalsUnderWay = 0;
    };

    UploadChannels();
    ~UploadChannels();
    UploadChannels(const UploadChannels&) = delete;
    UploadChannels& operator=(const UploadChannels&) = delete;

    // How the job hears that a report is ready: called on the interface
    // thread, from its event loop. After taking the report, the job calls
    // reportsMayCome() when it is ready for the next.
    void setReportHandler(std::function<void()> handler);
    Report takeReport();
    void reportsMayCome();

    // ---- On the interface thread ------------------------------------------------

    // Before the job starts, the first channels ask for their images' unique
    // names already (at the press of Upload): each answer is kept and judged
    // once its channel holds its image, as if it came then.
    void askNamesAhead(int count, std::string uniqueNameUrl, Client nameClient);
    // The job starts: its images and requests as they are now. Until a new
    // job's lines are in the queue file (mergeLines), no image is posted.
    void start(Setup setup);
    bool started() const;
    // The start's lines go to the queue file; a resumed job's are there.
    void mergeLines(std::vector<std::string> lines, bool holdPosts);
    // The channel takes the image at its position (the start of Part's road).
    void takeImage(int index);
    // The channel's time-out (when it made no progress for `periodMs`), the
    // service's return after an outage, or the end of a back-off begun in
    // `attempt`.
    void timeOut(int index, int periodMs);
    void restart(int index);
    void backOffEnded(int index, std::uint64_t attempt);
    // Progress that the interface thread saw (the storage client's sending).
    void progressed(int index);
    // Where the requests go from now on, as the settings stand when the
    // interface thread sends a channel one of its messages.
    void setAddresses(std::string uniqueNameUrl, std::string registrationUrl, std::string storageUrl);
    // The policy in force: the main window's while one is open (nothing
    // once it closed), or the job's own.
    void setMainPermit(std::optional<Permit> permit);
    void setOwnPermit(Permit permit);
    // The job's fresh policy and signature arrived: refused channels go on.
    void permitRenewed(Permit permit);
    // A registration built by the job's own member, on the channel.
    void sendRegistration(int index, std::string url);
    // A reply (or its failure) that came by the row's own client of the
    // channel: judged like those of the channel's own requests.
    void outcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status, const std::string& body);
    void retryQueueWrites();
    // A quit: no new image; what the service is answering is heard and its
    // lines removed, a stored image is registered once more.
    void finishUp();
    bool finishedUp() const;
    // The job ends: requests cut, nothing is sent any more, the threads end.
    void stop(bool cancelled);

    bool hasStopped() const;
    bool waitsForQueue() const;
    int removalsUnderWay() const;
    int mergesUnderWay() const;
    UploadChannel channel(int index) const;
    // Whether the channel's thread is at a request (or an image's opening) now.
    bool busy(int index) const;
    std::int32_t position(int index) const;
    void setPosition(int index, std::int32_t position);

    // ---- Anywhere -------------------------------------------------------------

    // The channels' own threads at the end of the program.
    void stopThreads();

private:
    enum class Work { None, TakeImage, AskName, Post, Register };

    struct Slot final {
        UploadChannel state;
        std::shared_ptr<framework::BinaryStream> image;
        Work work = Work::None;
        // The request the thread runs now, and whether it is an HTTP request
        // (one a cut can end) or an image's opening.
        bool executing = false;
        bool executingRequest = false;
        std::string registrationUrl;
        bool threadStarted = false;
        std::condition_variable wake;
        framework::HttpRequestRunner runner;
        // Microseconds on the steady clock of the channel's last progress.
        std::atomic<std::int64_t> lastProgress{0};
        std::atomic<bool> progressUnreported{false};
        // The channel's last storage refusal went to the interface thread
        // with a report that asked for a fresh policy.
        bool refusalReported = false;
        // The unique name asked for before the channel had its image: under
        // way, or its answer kept until the image is open.
        bool nameAhead = false;
        struct EarlyAnswer final {
            UploadChannel::Event event = UploadChannel::Event::Reply;
            int status = 0;
            std::string body;
        };
        std::optional<EarlyAnswer> earlyAnswer;
        // What the registration says of the open image, encoded: its date
        // and its name, read on the channel's thread when it was opened (the
        // file's date off the job's lock).
        std::string registrationDate;
        std::string registrationName;
    };

    // What a storage post is made of, taken under the lock; the form is
    // made from it after.
    struct StoragePost final {
        StorageForm::Fields fields;
        std::string keyFolder;
        std::string name;
        std::shared_ptr<framework::BinaryStream> image;
        std::uint64_t length = 0;
        Client client;
        std::string url;
    };

    struct Unremoved final {
        int channel = -1;
        std::string line;
    };

    // All below run with mutex_ held.
    bool stoppedLocked() const { return cancelled_ || failed_; }
    bool hasImage(std::int32_t position) const;
    bool postsHeld() const { return mergesUnderWay_ > 0 || mergeOwed_; }
    bool registrationHeld(const Slot& slot) const { return slot.state.removalPending || postsHeld(); }
    bool waitsForQueueLocked() const { return mergeOwed_ || !unremoved_.empty(); }
    void wakeChannel(int index);
    void abandonRequests(Slot& slot);
    void takeImageLocked(int index);
    void askName(int index);
    void sendNameRequest(int index);
    void channelOutcome(int index, UploadChannel::Stage from, UploadChannel::Event event, int status,
                        const std::string& body);
    void restartChannel(int index, UploadChannel::Event event);
    void applyStep(int index, UploadChannel::Step step, const std::string& body);
    void holdPost(int index, const std::string& name);
    void storeImage(int index, const std::string& name);
    void registerImage(int index);
    void sendRegistrationLocked(int index, std::string url);
    void sendWaitingRegistration(int index);
    void imageRegistered(int index);
    void nextImage(int index);
    void skipImage(int index);
    void renewPermit(int index);
    void storageRefusedTooOften();
    void noteProgress(int index);
    void queueLineRemoved(int index, const std::string& line, const UploadQueueFile::Result& result);
    void queueLinesWritten(const UploadQueueFile::Result& result);
    void queueWriteFailed(const UploadQueueFile::Result& result);
    void continueAfterQueue();
    // An urgent report does not wait for the job's pause between reports:
    // one that ends a channel's images, so that the row shows the job's last
    // registration when it comes, not a pause later.
    void requestReport(bool urgent = false);
    void deliverReport();

    // The channel's thread.
    void serve(int index);
    framework::HttpRequestRunner::Request nameRequest() const;
    StoragePost storagePost(int index, const std::string& name) const;
    static framework::HttpRequestRunner::Request storageRequest(StoragePost post);
    framework::HttpRequestRunner::Request registrationRequest(const std::string& url) const;

    mutable std::mutex mutex_;
    std::array<Slot, kChannels> slots_;
    Setup setup_;
    bool started_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    bool finishing_ = false;
    std::optional<Permit> mainPermit_;
    Permit ownPermit_;
    // A refused channel asked for a policy, and one has come since: the job
    // posts with its own from then on, a main window open or not.
    bool permitRenewed_ = false;
    // The start's lines, until they are in the file.
    std::vector<std::string> lines_;
    int mergesUnderWay_ = 0;
    bool mergeOwed_ = false;
    std::vector<Unremoved> unremoved_;
    int retriesUnderWay_ = 0;
    int removalsUnderWay_ = 0;
    bool queueFailed_ = false;

    Report report_;
    bool reportDirty_ = false;
    bool reportPosted_ = false;
    bool reportHeld_ = false;
    bool reportUrgent_ = false;
    std::function<void()> reportHandler_;
};
