// The version reply and the self-update: download the installer archive to
// the Desktop, open it, open the disk image it leaves beside itself, and once
// the image's volume is mounted open that and quit.

#include "mainwindow/WindowUpload.h"

#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSocket.h"
#include "framework/InternetHeaders.h"
#include "framework/Label.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgressBar.h"
#include "framework/StandardFolder.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "mainwindow/ResumeForMainWindow.h"
#include "common/DesktopOpen.h"
#include "common/StaticTextLink.h"
#include "common/Utilities.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kNewVersionByHand =
    "A new version of the Venmarch Plinthway Uploader is available. Please download it from the following location "
    "and install it: ";
constexpr const char* kNewVersionAutomatic =
    "A new version of the Venmarch Plinthway Uploader is available. Once you click OK it will automatically download "
    "the new installer.";
constexpr const char* kWillQuit = "Venmarch Plinthway Uploader will now quit so you can install the new version.";
constexpr const char* kDownloadFailed =
    "The new installer could not be downloaded. Please try again later, or download it yourself from the following "
    "location: ";
constexpr const char* kFallbackVolumeName = "plinthwayuploader";
constexpr const char* kArchiveNotOpened = "The downloaded installer could not be opened. Please open it by hand:";
constexpr const char* kDiskImageNotOpened = "The installer's disk image could not be opened. Please open it by hand:";
constexpr const char* kVolumeNotOpened = "The installer's volume could not be opened. Please open it by hand:";

// The first occurrence of `part` taken out of `name`.
std::string without(const std::string& name, const char* part)
{
    return framework::Replace(name, part, "");
}

std::string archiveName(const std::string& downloadLocation)
{
    const auto fields = framework::Split(downloadLocation, "/");
    return fields.empty() ? std::string() : fields.back();
}

// Removes an old copy left on the Desktop. A link is not ours to remove: it
// stays, and the download into its place then fails with a message.
void removeOldCopy(const std::shared_ptr<framework::FolderItem>& item)
{
    if (!item || !item->Exists() || item->IsLink())
        return;
    deleteFolderContents(item);
    item->Delete();
}

std::string megabytes(std::int64_t bytes)
{
    return framework::Format(static_cast<double>(bytes) / 1024.0 / 1024.0, "#,##0.00");
}

} // namespace

void WindowUpload::HTTPSocketVersion_PageReceived(const std::string&, int, const framework::InternetHeaders&,
                                                  const std::string& content)
{
    newVersionAvailable = false;

    if (!content.empty()) {
        const double answer = framework::Val(framework::Trim(content));
        if (answer == 1) {
            framework::MessageBox::Show(kNewVersionByHand + framework::EndOfLine() + framework::EndOfLine()
                                        + downloadLocation);
            newVersionAvailable = true;
            if (loggedIn)
                detectIncompleteUploads();
        } else if (answer == 2) {
            framework::MessageBox::Show(kNewVersionAutomatic);
            startInstallerDownload();
        } else if (answer == 0) {
            newVersionAvailable = false;
            if (loggedIn)
                detectIncompleteUploads();
        }
    }

    if (newVersionAvailable && !downloadLocation.empty()) {
        LabelDownload->setVisible(true);
        LabelDownload->url = downloadLocation;
    }
}

void WindowUpload::detectIncompleteUploads()
{
    if (parts_.resume)
        parts_.resume->DetectIncompleteUploads();
}

void WindowUpload::startInstallerDownload()
{
    const std::string archive = archiveName(downloadLocation);
    const std::string image = without(archive, ".zip");
    const auto desktop = framework::StandardFolder::Desktop();
    if (!desktop || archive.empty())
        return;

    installer = desktop->Child(archive);
    if (!installer)
        return;
    removeOldCopy(installer);
    if (!image.empty())
        removeOldCopy(desktop->Child(image));

    DownloadSocket->Get(downloadLocation, installer->AbsolutePath());
}

void WindowUpload::DownloadSocket_ReceiveProgress(std::int64_t bytesReceived, std::int64_t totalBytes,
                                                  const std::string&)
{
    if (ProgressBarProgress->Maximum() != 100)
        ProgressBarProgress->setMaximum(100);
    ProgressBarProgress->setVisible(true);
    StaticTextProgress->setVisible(true);

    // An unknown length reads as none; there is nothing to divide by then,
    // so the bar stays where it was.
    StaticTextProgress->setText("Downloading Installer. " + megabytes(bytesReceived) + " of "
                                + megabytes(std::max<std::int64_t>(totalBytes, 0)) + "MB");
    if (totalBytes <= 0)
        return;
    const double percent = static_cast<double>(bytesReceived) / static_cast<double>(totalBytes) * 100.0;
    ProgressBarProgress->setValue(std::clamp(framework::toInt32(percent), 0, 100));
}

void WindowUpload::DownloadSocket_DownloadComplete(const std::string&, int httpStatus,
                                                   const framework::InternetHeaders& headers, const std::string&)
{
    if (!installer)
        return;

    // The archive is about to be opened and its contents run: only a whole
    // answer of 200 counts as the installer: its announced length all
    // arrived, or its chunks came to their end.
    bool complete = httpStatus == 200 && installer->Exists() && !installer->IsLink() && installer->Length() > 0;
    const std::string announced = headers.value("Content-Length");
    if (complete && !announced.empty())
        complete = static_cast<std::uint64_t>(framework::ValInt64(announced)) == installer->Length();
    else if (complete)
        complete = framework::Contains(headers.value("Transfer-Encoding"), "chunked");
    if (!complete) {
        installerDownloadFailed();
        return;
    }

    framework::MessageBox::Show(kWillQuit);
    installer->setMacType("DMG");
    DesktopOpen::launch(*installer, kArchiveNotOpened);
    Timer1->setEnabled(true);
}

void WindowUpload::DownloadSocket_Error(int)
{
    if (installer)
        installerDownloadFailed();
}

void WindowUpload::installerDownloadFailed()
{
    // What arrived is not the installer: it must not be opened later by mistake.
    removeOldCopy(installer);
    installer = nullptr;
    framework::MessageBox::Show(kDownloadFailed + framework::EndOfLine() + framework::EndOfLine() + downloadLocation);
}

void WindowUpload::Timer1_Action()
{
    if (!installer)
        return;

    const std::string image = without(installer->Name(), ".zip");
    const auto desktop = framework::StandardFolder::Desktop();
    const auto diskImage = desktop ? desktop->Child(image) : nullptr;
    if (!diskImage)
        return;

    // The image is there only where opening the archive unpacked it; one
    // that is there and that nothing opens is told.
    if (diskImage->Exists())
        DesktopOpen::launch(*diskImage, kDiskImageNotOpened);
    else
        diskImage->Launch(true);
    mountName = without(image, ".dmg");
    if (mountName.empty())
        mountName = kFallbackVolumeName;
    timeoutTimer = framework::Microseconds();
    Timer2->setEnabled(true);
    Timer1->setEnabled(false);
}

void WindowUpload::Timer2_Action()
{
    if (timeoutTimer == 0)
        timeoutTimer = framework::Microseconds();
    const double elapsedSeconds = (framework::Microseconds() - timeoutTimer) / 1000000.0;
    if (elapsedSeconds > 60) {
        Timer2->setEnabled(false);
        framework::Application::Quit();
        return;
    }
    if (mountName.empty())
        return;

    for (int i = 0; i < framework::Launcher::VolumeCount(); ++i) {
        const auto volume = framework::Launcher::Volume(i);
        if (volume && framework::Equals(volume->Name(), mountName)) {
            Timer2->setEnabled(false);
            DesktopOpen::launch(*volume, kVolumeNotOpened);
            framework::Application::Quit();
            return;
        }
        framework::Application::YieldToNextThread();
    }
}
