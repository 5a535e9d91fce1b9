// A job's start (its row labels, its queue lines, its channels) and the
// removal of a registered image's queue line.

#include "jobs/CCFTPUpload.h"

#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/ProgressBar.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "jobs/UploadQueueFile.h"
#include "shell/ServicePaths.h"

namespace {

constexpr const char* kQueueNotWritten = "The upload queue could not be written: ";
constexpr const char* kLineBreakRefused = "An image whose path holds a line break is not kept in the upload queue.";

bool usable(const std::shared_ptr<framework::Label>& label)
{
    return label && !label->isGone();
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

    // The lines go out on the background writer, so that the channels start
    // at once. A new job's registrations wait until its lines are in the
    // file, so that a crash never loses an image the service has not
    // registered; a resumed job's lines are there already.
    const bool holdsRegistrations = !linesAlreadyQueued;
    if (holdsRegistrations) {
        ++mergesUnderWay_;
        doingFileChanges = true;
    }
    const std::weak_ptr<CCFTPUpload> weak = self();
    UploadQueueFile::mergeLater(std::move(lines), [weak, holdsRegistrations](const UploadQueueFile::Result& result) {
        if (const auto job = weak.lock())
            job->queueLinesWritten(holdsRegistrations, result);
    });
}

void CCFTPUpload::queueLinesWritten(bool heldRegistrations, const UploadQueueFile::Result& result)
{
    // The upload goes ahead whatever the outcome; the row says what the
    // queue could not keep, until the job ends.
    if (result.status == UploadQueueFile::Result::Status::Failed) {
        queueProblem_ = kQueueNotWritten + result.message;
        showProgress();
    }
    if (!heldRegistrations)
        return;
    doingFileChanges = --mergesUnderWay_ > 0;
    for (auto& channel : channels_)
        sendWaitingRegistration(channel);
}

void CCFTPUpload::sendWaitingRegistration(UploadChannel& channel)
{
    if (hasStopped() || registrationHeld(channel))
        return;
    if (const auto waiting = std::exchange(channel.waitingRegistration, nullptr))
        waiting();
}

std::string CCFTPUpload::problems() const
{
    std::string out = queueProblem_;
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
    UploadQueueFile::removeLater(queueLineFor(path), [weak, channelIndex](const UploadQueueFile::Result& result) {
        if (const auto job = weak.lock())
            job->queueLineRemoved(channelIndex, result);
    });
}

void CCFTPUpload::queueLineRemoved(int channelIndex, const UploadQueueFile::Result& result)
{
    updatingFile = --removalsUnderWay_ > 0;
    if (result.status == UploadQueueFile::Result::Status::Failed) {
        queueProblem_ = kQueueNotWritten + result.message;
        showProgress();
    }
    if (channelIndex < 0 || channelIndex >= kChannels)
        return;
    UploadChannel& channel = channels_[static_cast<std::size_t>(channelIndex)];
    channel.removalPending = false;
    sendWaitingRegistration(channel);
}
