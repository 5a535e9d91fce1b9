/*
 * Gives upload-job tests a seeded service, image files and an uploads window, and takes them down
 * again. The usual path runs from image or images, which write files, to listJob, which fills a
 * job and gives it a row in the window, and to startJob, which also initializes it. window creates
 * the uploads window on first need and finds it again through the global activeFTPUploadWindow.
 * TearDown cancels the listed jobs and clears the globals, so that nothing carries over to the
 * next test.
 */
#include "support/JobsFixture.h"

#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Seams.h"
#include "framework/Timer.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/UploadQueueFile.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "support/Pump.h"

#include <fstream>

namespace testsupport {

void JobsFixture::SetUp()
{
    ShellFixture::SetUp();
    // A fatal assertion in the base returns only from the base's own SetUp, so it has to be
    // checked for here.
    if (HasFatalFailure())
        return;
    std::filesystem::create_directories(pictures());
    // Two-minute time-outs take 6 s, the connectivity check's 10 s take 0.5 s.
    framework::Seams::instance().timeScale = 0.05;

    startStandin();
    ASSERT_FALSE(HasFailure()) << "the stand-in did not start";
    // The records refer to one another by id: collection 40 and category 34 belong to event 512,
    // which belongs to account "ab12c".
    standin::ModelSeed seed;
    seed.accounts.push_back({kAccount, kPassword, "smith@example.com", 10240, 0, false});
    seed.events.push_back({kEvent, kAccount, kEventName, false});
    seed.collections.push_back({kCollection, kEvent, kCollectionName});
    seed.categories.push_back({kCategory, kEvent, kCategoryName});
    service().model().reset(seed);
}

void JobsFixture::TearDown()
{
    // The local copy keeps the window alive through the loop and Close, even if the global is
    // cleared meanwhile.
    if (const auto open = activeFTPUploadWindow) {
        for (const auto& job : open->groupCCFTPUpload)
            job->cancelJob();
        open->Close();
    }
    for (const auto& open : framework::Window::openWindows())
        open->Close();
    activeFTPUploadWindow.reset();
    activeUploadWindow.reset();
    // Gives events still pending after the closing a chance to run before the base is torn down.
    pumpFor(std::chrono::milliseconds(20));
    ShellFixture::TearDown();
}

std::shared_ptr<framework::FolderItem> JobsFixture::image(const std::string& name, std::size_t size, int seed)
{
    // The endings are compared with their case. A name with none of these three gets the JPEG
    // start.
    const bool tiff = name.size() > 4 && (name.ends_with(".tif") || name.ends_with(".TIF") || name.ends_with(".tiff"));
    // The explicit length keeps the zero byte of the TIFF start, at which a plain C string would
    // end.
    std::string bytes = tiff ? std::string("II*\0", 4) : std::string("\xFF\xD8\xFF\xE0", 4);
    bytes.reserve(size);
    // Byte 4 is (124 + 7) % 251 = 131 for seed 1 and 138 for seed 2, so images of different small
    // seeds differ in content.
    for (std::size_t i = bytes.size(); i < size; ++i)
        bytes.push_back(static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) % 251));
    // Cuts the file down when fewer than the 4 starting bytes were asked for: size 2 leaves 2 of
    // them.
    bytes.resize(size);
    const auto path = pictures() / name;
    writeFile(path, bytes);
    return std::make_shared<framework::FolderItem>(path.string());
}

std::vector<std::shared_ptr<framework::FolderItem>> JobsFixture::images(int count, std::size_t size)
{
    std::vector<std::shared_ptr<framework::FolderItem>> out;
    // The seed is i + 1, so IMG_0.jpg has seed 1 and no two images of a call share one.
    for (int i = 0; i < count; ++i)
        out.push_back(image("IMG_" + std::to_string(i) + ".jpg", size, i + 1));
    return out;
}

std::shared_ptr<WindowFTPUpload> JobsFixture::window(bool connectivityCheck)
{
    // The argument counts only when the window is made here. A test that wants the connectivity
    // check must call window(true) before listJob, which would otherwise create the window with
    // the check off.
    if (!activeFTPUploadWindow) {
        framework::Window::create<WindowFTPUpload>();
        if (!activeFTPUploadWindow)
            return nullptr;
        if (!connectivityCheck)
            activeFTPUploadWindow->TimerCheckInternetConnection->setMode(framework::Timer::ModeOff);
    }
    return activeFTPUploadWindow;
}

std::shared_ptr<CCFTPUpload> JobsFixture::listJob(const std::vector<std::shared_ptr<framework::FolderItem>>& files,
                                                  const Target& target)
{
    const auto uploads = window();
    if (!uploads)
        return nullptr;
    // Signature and policy are taken from the same issue, so that they belong together.
    const standin::IssuedPolicy issued = service().storagePolicy().issue();
    auto job = std::make_shared<CCFTPUpload>();
    job->signature = issued.signature;
    job->policy = issued.policy;
    job->accountNo = kAccount;
    job->eventId = kEvent;
    job->eventName = kEventName;
    // As the main window's launch and resume hand it over.
    job->mainWindow = WindowUpload::forJobs();
    job->favSelected = target.favourites;
    job->collectionId = target.collectionId;
    job->catId = target.catId;
    job->buildCatsFromFolders = target.catsFromFolders;
    // Favourites come before a collection id. With {collectionId 40} the name is "Ceremony"; with
    // categories from folders and neither of the others, it is left as the job was made.
    if (target.favourites)
        job->collectionName = "Favourites";
    else if (target.collectionId > 0)
        job->collectionName = kCollectionName;
    else if (!target.catsFromFolders)
        job->collectionName = "All Images";
    if (target.catId > 0)
        job->categoryName = kCategoryName;
    job->filesToUpload = files;
    // The append call takes no job, so the job has to be in the window's group before it.
    uploads->groupCCFTPUpload.push_back(job);
    uploads->appendCCFTPUploadToWindow();
    return job;
}

std::shared_ptr<CCFTPUpload> JobsFixture::startJob(const std::vector<std::shared_ptr<framework::FolderItem>>& files,
                                                   const Target& target)
{
    auto job = listJob(files, target);
    if (job)
        job->initialize();
    return job;
}

void JobsFixture::patientRequests(CCFTPUpload& job)
{
    for (int k = 0; k < CCFTPUpload::kChannels; ++k) {
        const auto channel = job.channel(k);
        // A channel may lack some of its three sockets, hence the null check. Sockets made later
        // are not reached, so call this once the channels are set up.
        for (const auto& socket : {channel.getFileName, channel.uploadImage, channel.afterUploadImage})
            if (socket)
                socket->setTimeoutSeconds(3600);
    }
}

bool JobsFixture::linesWritten(const CCFTPUpload& job)
{
    // The flag is also clear on a job that was not started, so this tells something only after the
    // start.
    return pumpUntil([&job] { return !job.doingFileChanges; });
}

std::filesystem::path JobsFixture::queuePath() const
{
    return workingFolder() / "incompleteUploads.txt";
}

std::vector<std::string> JobsFixture::queueLines() const
{
    return UploadQueueFile::lines();
}

void JobsFixture::writeFile(const std::filesystem::path& path, const std::string& bytes) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool JobsFixture::completed(const CCFTPUpload& job)
{
    // A job without its row has no label yet and counts as not completed.
    return job.LabelStatus() && job.LabelStatus()->Text() == "Upload Completed";
}

} // namespace testsupport
