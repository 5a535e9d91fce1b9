// A job's start (its row labels, its queue lines, its channels) and the
// removal of a registered image's queue line.

#include "jobs/CCFTPUpload.h"

#include "framework/Application.h"
#include "framework/FolderItem.h"
#include "framework/Label.h"
#include "framework/MessageBox.h"
#include "framework/HTTPSocket.h"
#include "framework/ProgressBar.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "jobs/MainWindowForJobs.h"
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

std::string CCFTPUpload::imageLine(std::size_t index) const
{
    const auto& image = filesToUpload[index];
    if (!image)
        return {};
    return imageLines_.size() == filesToUpload.size() ? imageLines_[index] : queueLineFor(image->AbsolutePath());
}

std::vector<std::string> CCFTPUpload::queueLines(bool& refused) const
{
    std::vector<std::string> lines;
    refused = false;
    lines.reserve(filesToUpload.size());
    for (std::size_t i = 0; i < filesToUpload.size(); ++i) {
        const auto& image = filesToUpload[i];
        if (!image)
            continue;
        if (!UploadQueueFile::fitsOnOneLine(image->AbsolutePath())) {
            refused = true;
            continue;
        }
        lines.push_back(imageLine(i));
    }
    return lines;
}

void CCFTPUpload::queueImagesAhead()
{
    if (linesAlreadyQueued || linesMergedAhead_ || filesToUpload.empty() || !framework::StandardFolder::Documents())
        return;
    // Each image's line is made once: the channels take the same lines.
    imageLines_.reserve(filesToUpload.size());
    for (const auto& image : filesToUpload)
        imageLines_.push_back(image ? queueLineFor(image->AbsolutePath()) : std::string());
    std::vector<std::string> lines = queueLines(linesRefusedAhead_);
    linesMergedAhead_ = true;
    doingFileChanges = true;
    channels_->mergeLines(std::move(lines), true);
}

void CCFTPUpload::recordImagesInQueue()
{
    bool refused = linesRefusedAhead_;
    std::vector<std::string> lines = linesMergedAhead_ ? std::vector<std::string>() : queueLines(refused);
    // Without a Documents folder no queue can keep the images: the job does
    // not start.
    if (!framework::StandardFolder::Documents())
        return;
    isInitialized = true;
    if (refused) {
        queueProblem_ = kLineBreakRefused;
        showProgress();
    }
    // Merged before the row was made: the job's posts wait for that merge.
    if (linesMergedAhead_) {
        doingFileChanges = channels_->mergesUnderWay() > 0;
        return;
    }

    // The lines go out on the background writer first, before anything of
    // the job reaches the service; the channels ask for their names
    // meanwhile, but a new job posts no image until its lines are in the
    // file, so that a crash never leaves an image stored or registered
    // without its line. A resumed job's lines are there already.
    if (!linesAlreadyQueued)
        doingFileChanges = true;
    channels_->mergeLines(std::move(lines), !linesAlreadyQueued);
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
    // Not from inside the report: the message runs other events while it is
    // up, among them more of the channels' reports.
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

void CCFTPUpload::queueWritable()
{
    if (queueRetry_)
        queueRetry_->setMode(framework::Timer::ModeOff);
    if (!queueWaiting_.empty()) {
        queueWaiting_.clear();
        queueMessageShown_ = false;
        showProgress();
    }
}

void CCFTPUpload::retryQueueWrites()
{
    if (!hasStopped())
        channels_->retryQueueWrites();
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

UploadChannels::Client CCFTPUpload::clientOf(const std::shared_ptr<framework::HTTPSocket>& socket) const
{
    UploadChannels::Client client;
    if (!socket)
        return client;
    client.address = socket->Address();
    client.port = socket->Port();
    client.proxyAddress = socket->httpProxyAddress();
    client.proxyPort = socket->httpProxyPort();
    client.secure = socket->Secure();
    client.timeoutMilliseconds = framework::Seams::scaledMilliseconds(socket->TimeoutSeconds() * 1000.0);
    client.resendOnStaleConnection = socket->ResendOnStaleConnection();
    return client;
}

UploadChannels::Setup CCFTPUpload::channelSetup() const
{
    UploadChannels::Setup setup;
    setup.images.reserve(filesToUpload.size());
    for (std::size_t i = 0; i < filesToUpload.size(); ++i) {
        UploadChannels::Setup::Image entry;
        if (const auto& image = filesToUpload[i]) {
            // The channels' own copy: their threads alone use it.
            entry.item = std::make_shared<framework::FolderItem>(*image);
            entry.line = imageLine(i);
        }
        setup.images.push_back(std::move(entry));
    }
    setup.uniqueNameUrl = ServicePaths::webUrl(ServicePaths::getUniqueFileName);
    setup.registrationUrl = ServicePaths::webUrl(ServicePaths::newUpload);
    setup.storageUrl = ServicePaths::storageUrl();
    setup.accessKeyId = framework::Settings::current().accessKeyId;
    setup.accountNo = framework::Uppercase(accountNo);
    setup.eventId = eventId;
    setup.collectionId = collectionId;
    setup.catId = catId;
    setup.favourites = favSelected;
    setup.catsFromFolders = buildCatsFromFolders;
    setup.pauseUpload = pauseUpload;
    // Without its row a job's clients are as the row makes them.
    setup.nameClient = clientOf(rowChannels_[0].getFileName);
    setup.storageClient = clientOf(rowChannels_[0].uploadImage);
    setup.registrationClient = clientOf(rowChannels_[0].afterUploadImage);
    return setup;
}

void CCFTPUpload::askNamesAhead(int count)
{
    // As a new row's client goes: no preset host, port or proxy.
    UploadChannels::Client client;
    client.timeoutMilliseconds = framework::Seams::scaledMilliseconds(60 * 1000.0);
    channels_->askNamesAhead(count, ServicePaths::webUrl(ServicePaths::getUniqueFileName), client);
}

void CCFTPUpload::refreshAddresses()
{
    channels_->setAddresses(ServicePaths::webUrl(ServicePaths::getUniqueFileName),
                            ServicePaths::webUrl(ServicePaths::newUpload), ServicePaths::storageUrl());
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

    listenToChannels();
    channels_->setOwnPermit({policy, signature});
    channels_->setMainPermit(mainWindowPermit());
    channels_->start(channelSetup());
    imageLines_ = {};
    const std::string script = ServicePaths::webUrl(ServicePaths::uploadScript);
    imageDataS3(filesToUpload.front(), script, false, 0);
    if (filesToUpload.size() >= 2)
        imageDataS31(filesToUpload[1], script, false, 0);
    if (filesToUpload.size() >= 3)
        imageDataS32(filesToUpload[2], script, false, 0);
}

void CCFTPUpload::UpdateFile(const std::string& path, std::int32_t)
{
    // The channels take their registered images' lines out themselves; this
    // takes one out for whoever asks, on the background writer.
    UploadQueueFile::removeLater(queueLineFor(path), nullptr);
}
