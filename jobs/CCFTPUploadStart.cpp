// A job's start (its row labels, its queue lines, its channels) and the
// removal of a registered image's queue line.

#include "jobs/CCFTPUpload.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/ProgressBar.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "jobs/UploadQueueFile.h"
#include "common/QueueFiles.h"
#include "common/ServicePaths.h"

#include <algorithm>

namespace {

constexpr const char* kLineBreakRefused = "An image whose path holds a line break is not kept in the upload queue.";

bool usable(const std::shared_ptr<framework::Label>& label)
{
    return label && !label->isGone();
}

// Whether the start's lines are in the file: a merge that wrote nothing
// because a folder stands in the file's place, or because the working folder
// cannot be made, leaves the images unlisted.
bool merged(const UploadQueueFile::Result& result, bool anyLines)
{
    using Status = UploadQueueFile::Result::Status;
    return result.status == Status::Written || (result.status == Status::Unchanged && !anyLines);
}

// Why the queue file cannot be written, in words for the user.
std::string whyNotWritten(const UploadQueueFile::Result& result)
{
    using Status = UploadQueueFile::Result::Status;
    if (!result.reason.empty())
        return result.reason;
    if (result.status == Status::NoFolder || result.status == Status::NoDocumentsFolder)
        return std::string("the folder ") + QueueFiles::folderName + " cannot be made";
    if (result.status == Status::Unchanged)
        return "a folder stands in its place";
    return "the system refused it";
}

// One message at a time, whichever job's queue write failed.
bool& queueMessageUp()
{
    static bool up = false;
    return up;
}

} // namespace

std::string CCFTPUpload::queueLineFor(const std::string& imagePath) const
{
    using Group = UploadQueueFile::Group;
    // The first rule that applies: a job with both a collection and an image
    // category is queued under its image category.
    Group group = Group::Collection;
    std::int32_t id = collectionId;
    if (buildCollectionFromFolders) {
        id = collectionId;
    } else if (buildCatsFromFolders) {  // NOLINT(bugprone-branch-clone): the rules read in order, two alike
        group = Group::Category;
        id = catId;
    } else if (favSelected) {
        id = UploadQueueFile::kFavourites;
    } else if (catId > 0) {
        group = Group::Category;
        id = catId;
    } else if (collectionId == 0) {
        id = UploadQueueFile::kAllImages;
    }
    return UploadQueueFile::line(eventId, group, id, imagePath);
}

void CCFTPUpload::applyRowLabels()
{
    if (!usable(LabelEventName_) || !usable(LabelColName_))
        return;
    LabelEventName_->setText("Event Name: " + eventName);
    LabelEventName_->Refresh();

    const auto firstName = [this](const std::vector<std::string>& names, const char* caption) {
        if (!names.empty()) {
            LabelColName_->setText(caption + names.front());
            LabelColName_->Refresh();
        }
    };
    if (favSelected) {
        collectionName = "Favourites";
        LabelColName_->setText("Collection Name: " + collectionName);
    } else if (collectionId == 0 && catId == 0 && !buildCollectionFromFolders && !buildCatsFromFolders) {
        collectionName = "All Images";
        LabelColName_->setText("Collection Name: " + collectionName);
    } else if (buildCollectionFromFolders) {
        firstName(colNameArray, "Collection Name: ");
        LabelColName_->setText("Collection Name: " + collectionName);
    } else if (buildCatsFromFolders) {
        firstName(catNameArray, "Category Name: ");
        LabelColName_->setText("Category Name: " + categoryName);
    } else if (catId > 0) {
        LabelColName_->setText("Category Name: " + categoryName);
    } else {
        LabelColName_->setText("Collection Name: " + collectionName);
    }
    LabelColName_->Refresh();
}

void CCFTPUpload::recordImagesInQueue()
{
    std::vector<std::string> lines;
    bool refused = false;
    for (const auto& image : filesToUpload) {
        if (!image)
            continue;
        if (!UploadQueueFile::fitsOnOneLine(image->AbsolutePath())) {
            refused = true;
            continue;
        }
        lines.push_back(queueLineFor(image->AbsolutePath()));
    }
    // Without a Documents folder no queue can keep the images: the job does
    // not start.
    if (!framework::StandardFolder::Documents())
        return;
    isInitialized = true;
    if (refused) {
        queueProblem_ = kLineBreakRefused;
        showProgress();
    }

    // The lines go out on the background writer first, before anything of
    // the job reaches the service; the channels ask for their names
    // meanwhile, but a new job posts no image until its lines are in the
    // file, so that a crash never leaves an image stored or registered
    // without its line. A resumed job's lines are there already.
    const bool holdsPosts = !linesAlreadyQueued;
    if (holdsPosts) {
        ++mergesUnderWay_;
        doingFileChanges = true;
        lines_ = lines;
    }
    const std::weak_ptr<CCFTPUpload> weak = self();
    UploadQueueFile::mergeLater(std::move(lines), [weak, holdsPosts](const UploadQueueFile::Result& result) {
        if (const auto job = weak.lock())
            job->queueLinesWritten(holdsPosts, result);
    });
}

void CCFTPUpload::queueLinesWritten(bool heldPosts, const UploadQueueFile::Result& result)
{
    // A resumed job's lines were read from the file, so a failed merge
    // loses none of them; a removal that fails the same way makes it wait.
    if (!heldPosts)
        return;
    doingFileChanges = --mergesUnderWay_ > 0;
    if (merged(result, !lines_.empty())) {
        lines_.clear();
    } else {
        mergeOwed_ = true;
        queueWriteFailed(result);
    }
    continueAfterQueue();
}

void CCFTPUpload::sendWaitingRegistration(UploadChannel& channel)
{
    if (hasStopped() || registrationHeld(channel))
        return;
    if (const auto waiting = std::exchange(channel.waitingRegistration, nullptr))
        waiting();
}

void CCFTPUpload::continueAfterQueue()
{
    if (hasStopped())
        return;
    // The flags are read afresh for every channel: what one sends may
    // change them.
    for (int k = 0; k < kChannels; ++k) {
        UploadChannel& channel = channels_[static_cast<std::size_t>(k)];
        if (channel.postHeld && !postsHeld()) {
            channel.postHeld = false;
            storeImage(k, std::string(channel.uniqueName));
        }
        sendWaitingRegistration(channel);
    }
    if (waitsForQueue())
        return;
    if (queueRetry_)
        queueRetry_->setMode(framework::Timer::ModeOff);
    if (!queueWaiting_.empty()) {
        queueWaiting_.clear();
        queueMessageShown_ = false;
        showProgress();
    }
    if (!started_ || finishing_)
        return;
    for (int k = 0; k < kChannels; ++k) {
        const UploadChannel& channel = channels_[static_cast<std::size_t>(k)];
        if (channel.stage == UploadChannel::Stage::Idle && channel.imagePosition != channel.position
            && imageAt(channel.position))
            takeImage(k);
    }
    if (!imagesLeft())
        completeJob();
}

void CCFTPUpload::queueWriteFailed(const UploadQueueFile::Result& result)
{
    // The job waits: no new image, no post of an image without its line,
    // no registration that would leave a second registered image listed on
    // its channel. So, as after a crash, at most one registered image per
    // channel stays in the file until a retried write takes it out.
    queueWaiting_ = "Waiting: the upload queue file cannot be written (" + whyNotWritten(result) + ").";
    showProgress();
    if (queueRetry_ && queueRetry_->Mode() == framework::Timer::ModeOff)
        queueRetry_->setMode(framework::Timer::ModeMultiple);
    if (queueMessageShown_)
        return;
    queueMessageShown_ = true;
    const std::string details = result.message;
    const std::weak_ptr<CCFTPUpload> weak = self();
    // Not from inside the writer's answer: the message runs other events
    // while it is up, among them more of the writer's answers.
    framework::Application::CallLater([weak, why = whyNotWritten(result), details] {
        const auto job = weak.lock();
        if (!job || job->hasStopped() || !job->waitsForQueue() || queueMessageUp())
            return;
        queueMessageUp() = true;
        framework::MessageBox::Show("The upload waits: its queue file cannot be written because " + why
                                    + ". It goes on by itself as soon as the file can be written again."
                                    + (details.empty() ? std::string() : "\n\n" + details));
        queueMessageUp() = false;
    });
}

void CCFTPUpload::retryQueueWrites()
{
    if (hasStopped() || !waitsForQueue() || retriesUnderWay_ > 0)
        return;
    const std::weak_ptr<CCFTPUpload> weak = self();
    if (mergeOwed_) {
        ++retriesUnderWay_;
        UploadQueueFile::mergeLater(lines_, [weak](const UploadQueueFile::Result& result) {
            const auto job = weak.lock();
            if (!job)
                return;
            --job->retriesUnderWay_;
            if (merged(result, !job->lines_.empty())) {
                job->mergeOwed_ = false;
                job->lines_.clear();
            }
            job->continueAfterQueue();
        });
    }
    for (const Unremoved& entry : unremoved_) {
        ++retriesUnderWay_;
        UploadQueueFile::removeLater(entry.line, [weak, entry](const UploadQueueFile::Result& result) {
            const auto job = weak.lock();
            if (!job)
                return;
            --job->retriesUnderWay_;
            if (result.status == UploadQueueFile::Result::Status::Failed)
                return;
            auto& list = job->unremoved_;
            const auto it = std::find_if(list.begin(), list.end(), [&entry](const Unremoved& u) {
                return u.channel == entry.channel && u.line == entry.line;
            });
            if (it != list.end())
                list.erase(it);
            if (entry.channel >= 0 && entry.channel < kChannels)
                job->channels_[static_cast<std::size_t>(entry.channel)].removalPending = false;
            job->continueAfterQueue();
        });
    }
}

std::string CCFTPUpload::problems() const
{
    std::string out = queueWaiting_;
    if (!queueProblem_.empty())
        out += (out.empty() ? "" : " ") + queueProblem_;
    if (unreadable_ > 0) {
        if (!out.empty())
            out += out.ends_with('.') ? " " : ". ";
        out += framework::Str(unreadable_) + " image(s) could not be read and stay queued.";
    }
    return out;
}

void CCFTPUpload::showProgress()
{
    if (!usable(LabelStatus_))
        return;
    const std::string trouble = problems();
    std::string text;
    if (counter3 > 0 && uploadProgressBar_ && !uploadProgressBar_->isGone())
        text = "Uploaded " + framework::Str(counter3) + " image(s) of " + framework::Str(uploadProgressBar_->Maximum());
    if (!trouble.empty())
        text += (text.empty() ? "" : ". ") + trouble;
    LabelStatus_->setText(text);
    LabelStatus_->Refresh();
}

void CCFTPUpload::initialize()
{
    if (hasStopped())
        return;
    applyRowLabels();
    recordImagesInQueue();
    if (!isInitialized)
        return;
    UploadImages();
    // Every started job watches its channels, whoever started it; one that
    // failed its check stays idle, time-outs included.
    if (started_ && !jobFinished)
        setTimeoutTimersRunning(true);
}

void CCFTPUpload::UploadImages()
{
    const bool folderMode = buildCollectionFromFolders || buildCatsFromFolders;
    if (accountNo.empty() || eventId <= 0 || filesToUpload.empty() || eventName.empty())
        return;
    if (!folderMode && collectionName.empty() && categoryName.empty())
        return;
    if (!uploadProgressBar_ || uploadProgressBar_->isGone())
        return;
    // Started once: a restart continues each channel from where it stands.
    if (started_)
        return;
    started_ = true;
    unreadable_ = 0;

    counter() = 0;
    uploadProgressBar_->setMaximum(static_cast<int>(filesToUpload.size()));
    if (folderMode && usable(LabelColName_)) {
        if (buildCollectionFromFolders && !colNameArray.empty()) {
            LabelColName_->setText("Collection Name: " + colNameArray.front());
            LabelColName_->Refresh();
        } else if (!buildCollectionFromFolders && !catNameArray.empty()) {
            LabelColName_->setText("Category Name: " + catNameArray.front());
            LabelColName_->Refresh();
        }
    }
    counter3 = 0;
    counter1() = 1;
    counter2() = 2;

    const std::string script = ServicePaths::webUrl(ServicePaths::uploadScript);
    imageDataS3(imageAt(counter()), script, false, 0);
    if (filesToUpload.size() >= 2)
        imageDataS31(imageAt(counter1()), script, false, 0);
    if (filesToUpload.size() >= 3)
        imageDataS32(imageAt(counter2()), script, false, 0);
}

void CCFTPUpload::UpdateFile(const std::string& path, std::int32_t)
{
    // The rewrite goes to the background writer, so that the interface never
    // waits for the disk; the channel that holds the image sends no further
    // registration until the line is out.
    UploadChannel* holder = nullptr;
    for (auto& channel : channels_)
        if (const auto image = imageAt(channel.position); image && image->AbsolutePath() == path)
            holder = &channel;
    if (holder)
        holder->removalPending = true;
    ++removalsUnderWay_;
    updatingFile = true;
    const std::weak_ptr<CCFTPUpload> weak = self();
    const int channelIndex = holder ? static_cast<int>(holder - channels_.data()) : -1;
    std::string line = queueLineFor(path);
    UploadQueueFile::removeLater(line, [weak, channelIndex, line](const UploadQueueFile::Result& result) {
        if (const auto job = weak.lock())
            job->queueLineRemoved(channelIndex, line, result);
    });
}

void CCFTPUpload::queueLineRemoved(int channelIndex, const std::string& line, const UploadQueueFile::Result& result)
{
    updatingFile = --removalsUnderWay_ > 0;
    if (result.status == UploadQueueFile::Result::Status::Failed) {
        // The image stays listed, and its channel's next registration waits
        // until a retry takes the line out.
        unremoved_.push_back({channelIndex, line});
        queueWriteFailed(result);
        return;
    }
    if (channelIndex >= 0 && channelIndex < kChannels) {
        UploadChannel& channel = channels_[static_cast<std::size_t>(channelIndex)];
        channel.removalPending = false;
        sendWaitingRegistration(channel);
    }
    if (completionDue_ && removalsUnderWay_ == 0 && !waitsForQueue() && !hasStopped() && !finishing_
        && usable(LabelStatus_))
        endJob();
}
