// The version check after a login and what each answer does, up to the
// self-update's whole road: download, open the archive, open the disk image,
// open its volume and quit.

#include "framework/Application.h"
#include "framework/DialogAnswer.h"
#include "framework/HTTPSocket.h"
#include "framework/Label.h"
#include "framework/Launcher.h"
#include "framework/ProgressBar.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Timer.h"
#include "mainwindow/WindowUpload.h"
#include "common/DesktopOpen.h"
#include "common/StaticTextLink.h"
#include "standin/InstallerArchive.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/DialogExpectations.h"
#include "support/MainWindowFakeLauncher.h"
#include "support/MainWindowFixture.h"
#include "support/Pump.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using framework::DialogAnswer;
using testsupport::DialogExpectations;
using testsupport::MainWindowFixture;

namespace {

// Feeds the main window different answers to its version check and follows what each sets off:
// nothing, the resume check, an offer to download by hand, or the update that downloads the
// installer, opens it and quits. The version answer and the replies to the expected dialogs are
// queued before logIn, because everything after it happens while events are pumped. Results are
// read from the messages shown, from the paths handed to the launcher, from the Desktop folder and
// from the request log. Tests that loop over cases clear what the former pass left before they
// count again.
const std::string kByHand =
    "A new version of the Venmarch Plinthway Uploader is available. Please download it from the following location "
    "and install it: ";
// The first message of a required update; the download begins after it is answered.
const std::string kAutomatic =
    "A new version of the Venmarch Plinthway Uploader is available. Once you click OK it will automatically download "
    "the new installer.";
// The second message when the download succeeds. On failure kDownloadFailed takes its place, so
// both roads need two queued answers.
const std::string kWillQuit = "Venmarch Plinthway Uploader will now quit so you can install the new version.";
// Only the beginning of the message; the address follows it, so tests compare it as a prefix.
const std::string kDownloadFailed = "The new installer could not be downloaded.";
const std::string kNotOpened = "could not be opened";

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    // The stream is a temporary that is closed at the end of the statement, so the content is on
    // disk when the function returns. The parent folder must exist already; an existing file is
    // overwritten.
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

class VersionCheckTest : public MainWindowFixture {
protected:
    // Call it before logIn, once for each login whose answer matters.
    void answerVersionWith(const std::string& body)
    {
        service().injectFault(std::string(standin::paths::kVersionCheck), standin::Fault::withStatus(200, body));
    }

    // Marks the resume check's state so that a run of it shows.
    static void markResumeState(WindowUpload& window)
    {
        // Any values other than zero would do, since resumeCheckRan looks for both being back at
        // zero.
        window.tempEventCounter = 7;
        window.totalResumeFileSizeToUpload = 3.5;
    }
    static bool resumeCheckRan(const WindowUpload& window)
    {
        // Tells something only after markResumeState has moved both values away from zero.
        return window.tempEventCounter == 0 && window.totalResumeFileSizeToUpload == 0;
    }

    // The address depends on where the test service listens, so it is built on each call. The cast
    // lets this const method reach service().
    std::string archiveAddress() const { return const_cast<VersionCheckTest*>(this)->service().installerUrl() + "/plugins/plinthwayuploader.dmg.zip"; }
};

TEST_F(VersionCheckTest, TheCheckCarriesMajorDotMinorThenBug)
{
    struct Case {
        int major, minor, bug;
        const char* text;
    };
    // Minor and bug are joined without a dot between them: 2, 1, 3 gives "2.13" and 10, 2, 0 gives
    // "10.20". A bug number of zero is written out, not dropped.
    for (const Case c : {Case{2, 1, 3, "2.13"}, Case{1, 0, 0, "1.00"}, Case{10, 2, 0, "10.20"}}) {
        auto& seams = framework::Seams::instance();
        seams.majorVersion = c.major;
        seams.minorVersion = c.minor;
        seams.bugVersion = c.bug;
        // Without clearing the log, the second pass would count two checks and fail the size
        // assertion.
        service().requestLog().clear();
        auto window = logIn();
        waitForLoginReplies(*window);
        const auto checks = requestsFor(standin::paths::kVersionCheck);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(queryValue(checks[0], "check_version"), c.text);
        EXPECT_EQ(checks[0].listener, "tls");
        EXPECT_EQ(checks[0].method, "POST");
        // The version travels in the query, so the POST has an empty body.
        EXPECT_EQ(checks[0].bodySize, 0u);
    }
}

TEST_F(VersionCheckTest, CurrentOrUnreadableAnswersStartTheResumeCheckQuietly)
{
    // Zero counts in any spelling, with blanks around it or as "0.0". Text that is no number,
    // blanks included, is treated the same way, so a broken answer does not hold up the resume
    // check.
    for (const char* body : {"0", " 0 \n", "0.0", "   ", "<html><body>Server Error</body></html>"}) {
        answerVersionWith(body);
        auto window = logIn();
        markResumeState(*window);
        waitForLoginReplies(*window);
        EXPECT_TRUE(resumeCheckRan(*window)) << '"' << body << '"';
        EXPECT_FALSE(window->LabelDownload->Visible()) << body;
        EXPECT_FALSE(window->newVersionAvailable) << body;
    }
    // No answers were queued, and this covers all passes at once, as the shown list is not cleared
    // between them.
    EXPECT_TRUE(DialogExpectations::shown().empty());
}

TEST_F(VersionCheckTest, IgnoredAnswersDoNothingAtAll)
{
    // The counterpart to the test above: a wholly empty reply does nothing, while one made of
    // blanks starts the resume check. "1.5" is not rounded to a known answer and "10" is not read
    // by its first digit.
    for (const char* body : {"", "3", "-1", "1.5", "10"}) {
        answerVersionWith(body);
        auto window = logIn();
        markResumeState(*window);
        waitForLoginReplies(*window);
        EXPECT_FALSE(resumeCheckRan(*window)) << '"' << body << '"';
        EXPECT_FALSE(window->LabelDownload->Visible()) << body;
    }
    EXPECT_TRUE(DialogExpectations::shown().empty());
    EXPECT_TRUE(requestsFor(standin::paths::kInstallerArchive).empty());
}

TEST_F(VersionCheckTest, TheResumeCheckWaitsForALogin)
{
    answerVersionWith("0");
    auto window = logIn();
    // Cleared after logIn but before the replies are pumped, so the answer "0" meets a window that
    // is no longer logged in.
    window->loggedIn = false;
    markResumeState(*window);
    waitForLoginReplies(*window);
    EXPECT_FALSE(resumeCheckRan(*window));
}

TEST_F(VersionCheckTest, ANewerVersionIsOfferedForDownloadByHand)
{
    answerVersionWith("1");
    DialogExpectations::answer(DialogAnswer::ok());
    auto window = logIn();
    markResumeState(*window);
    waitForLoginReplies(*window);

    // The address stands after a blank line; the same address goes into the link checked below.
    EXPECT_EQ(DialogExpectations::shownMessages(), (std::vector<std::string>{kByHand + "\n\n" + archiveAddress()}));
    // An optional update does not hold back the resume check, unlike the required one in the next
    // test.
    EXPECT_TRUE(resumeCheckRan(*window));
    EXPECT_TRUE(window->newVersionAvailable);
    EXPECT_TRUE(window->LabelDownload->Visible());
    EXPECT_EQ(window->LabelDownload->url, archiveAddress());
    EXPECT_TRUE(requestsFor(standin::paths::kInstallerArchive).empty());
}

TEST_F(VersionCheckTest, ARequiredUpdateDownloadsOpensTheArchiveThenTheVolumeAndQuits)
{
    // Old copies of both on the Desktop: a folder of the archive's name and a file of the image's.
    std::filesystem::create_directories(desktop() / "plinthwayuploader.dmg.zip" / "inner");
    // The nested file makes the old folder non-empty, so replacing it takes a recursive removal.
    writeFile(desktop() / "plinthwayuploader.dmg.zip" / "inner" / "old.txt", "old");
    writeFile(desktop() / "plinthwayuploader.dmg", "old image");
    const auto volumes = home() / "Volumes";
    // Installed before the login, because the archive is launched as soon as the download ends.
    testsupport::MainWindowFakeLauncher::install(volumes);

    answerVersionWith("2");
    DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
    auto window = logIn();
    markResumeState(*window);

    // Quitting is the last step of the chain, so this one wait covers the download and all three
    // launches.
    ASSERT_TRUE(testsupport::pumpUntil([] { return framework::Application::isQuitting(); }));
    EXPECT_EQ(DialogExpectations::shownMessages(), (std::vector<std::string>{kAutomatic, kWillQuit}));
    // The program is about to quit, so the resume check must not have started.
    EXPECT_FALSE(resumeCheckRan(*window));
    EXPECT_FALSE(window->isOpen());

    const auto archive = desktop() / "plinthwayuploader.dmg.zip";
    const auto image = desktop() / "plinthwayuploader.dmg";
    // Checks the type first: a folder of this name was there before, and reading it as a file
    // would tell little.
    ASSERT_TRUE(std::filesystem::is_regular_file(archive));
    // The expected bytes are built with the same size as the service's archive, so a cut or
    // altered download would differ.
    EXPECT_EQ(readFile(archive), standin::InstallerArchive::build(256 * 1024));
    EXPECT_EQ(readFile(image), standin::InstallerArchive::diskImage(256 * 1024));
    // The order matters: the archive yields the image, and the image yields the volume.
    EXPECT_EQ(framework::Launcher::launchedPaths(),
              (std::vector<std::string>{archive.string(), image.string(), (volumes / "plinthwayuploader").string()}));

    const auto downloads = requestsFor(standin::paths::kInstallerArchive);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].listener, "tls");

    EXPECT_TRUE(window->StaticTextProgress->Visible());
    EXPECT_TRUE(window->ProgressBarProgress->Visible());
    // The back-reference \1 demands that the loaded amount equals the total, in the form "0.25 of
    // 0.25MB", so the last progress report was the complete one.
    EXPECT_TRUE(std::regex_match(window->StaticTextProgress->Text(),
                                 std::regex(R"(Downloading Installer\. (\d\.\d\d) of \1MB)")))
        << window->StaticTextProgress->Text();
    EXPECT_EQ(window->ProgressBarProgress->Value(), 100);
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_FALSE(window->Timer2->Enabled());
}

TEST_F(VersionCheckTest, WithoutAVolumeTheUpdateQuitsAfterAMinute)
{
    auto& seams = framework::Seams::instance();
    // The clock is held at five seconds before anything starts, so the time spent waiting is under
    // the test's control.
    seams.microseconds = 5'000'000;
    // With false the launches succeed but no volume appears, which leaves the minute's limit as
    // the way out.
    testsupport::MainWindowFakeLauncher::install(home() / "Volumes", false);
    answerVersionWith("2");
    DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
    auto window = logIn();

    // Timer2 runs while the update waits for the volume, so its start marks the beginning of the
    // minute.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return window->Timer2->Enabled(); }));
    // Real time passes here and lets the timer fire, while the held clock says that no time has
    // gone by.
    testsupport::pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(framework::Application::isQuitting()) << "no quit within the minute";

    // One microsecond more than a minute after the start, so the limit is exceeded and not just
    // met.
    seams.microseconds = 5'000'000 + 60'000'001;
    ASSERT_TRUE(testsupport::pumpUntil([] { return framework::Application::isQuitting(); }));
    EXPECT_EQ(framework::Launcher::launchedPaths().size(), 2u) << "the archive and the image, no volume";
    EXPECT_FALSE(window->Timer2->Enabled());
}

TEST_F(VersionCheckTest, AFailedDownloadSaysSoAndOpensNothing)
{
    for (const auto& fault : {standin::Fault::withStatus(404, "<html>Not Found</html>"),
                              standin::Fault::withStatus(500, "Internal error"), standin::Fault::closeAfterHeaders()}) {
        // The launcher is reset first, so the launches checked below belong to this pass alone.
        framework::Launcher::reset();
        framework::Launcher::recordOnly(true);
        service().injectFault(std::string(standin::paths::kInstallerArchive), fault);
        answerVersionWith("2");
        // Otherwise the two messages of the former pass would satisfy the wait below at once.
        DialogExpectations::clearShown();
        DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
        auto window = logIn();

        ASSERT_TRUE(testsupport::pumpUntil([] { return DialogExpectations::shown().size() == 2; }));
        const auto messages = DialogExpectations::shownMessages();
        EXPECT_EQ(messages[0], kAutomatic);
        // rfind with position 0 looks only at the start of the text, so a result of 0 means that
        // the message begins with it.
        EXPECT_EQ(messages[1].rfind(kDownloadFailed, 0), 0u) << messages[1];
        EXPECT_NE(messages[1].find(archiveAddress()), std::string::npos);
        // Leaves time for a late launch or quit to show up; without it the checks for their
        // absence could pass too early.
        testsupport::pumpFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(framework::Launcher::launchedPaths().empty());
        EXPECT_FALSE(framework::Application::isQuitting());
        EXPECT_FALSE(window->Timer1->Enabled());
        EXPECT_FALSE(std::filesystem::exists(desktop() / "plinthwayuploader.dmg.zip"))
            << "what arrived is not kept as the installer";
    }
}

TEST_F(VersionCheckTest, LinksOnTheDesktopAreNeitherRemovedNorWrittenThrough)
{
    const auto precious = home() / "precious.txt";
    writeFile(precious, "keep me");
    std::filesystem::create_directories(home() / "Images");
    writeFile(home() / "Images" / "holiday.jpg", "jpeg");
    // The two links carry the names of the archive and the image, the very items an update
    // replaces. One leads to a file and the other to a folder, so both kinds of removal are
    // covered.
    std::filesystem::create_symlink(precious, desktop() / "plinthwayuploader.dmg.zip");
    std::filesystem::create_directory_symlink(home() / "Images", desktop() / "plinthwayuploader.dmg");

    answerVersionWith("2");
    DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
    auto window = logIn();
    ASSERT_TRUE(testsupport::pumpUntil([] { return DialogExpectations::shown().size() == 2; }));

    // A link in the way ends the update with the download message instead of being replaced.
    EXPECT_EQ(DialogExpectations::shownMessages()[1].rfind(kDownloadFailed, 0), 0u);
    // is_symlink looks at the link itself, while the reads below follow it to the target; together
    // they show that neither was touched.
    EXPECT_TRUE(std::filesystem::is_symlink(desktop() / "plinthwayuploader.dmg.zip"));
    EXPECT_TRUE(std::filesystem::is_symlink(desktop() / "plinthwayuploader.dmg"));
    EXPECT_EQ(readFile(precious), "keep me");
    EXPECT_EQ(readFile(home() / "Images" / "holiday.jpg"), "jpeg");
    EXPECT_TRUE(framework::Launcher::launchedPaths().empty());
}

TEST_F(VersionCheckTest, ProgressShowsMebibytesAndNeverDividesByAnUnknownTotal)
{
    auto window = logIn();
    waitForLoginReplies(*window);

    // The handler is called directly, so no download is needed. 1572864 / 1048576 is 1.50 and
    // 20971520 / 1048576 is 20.00; the share is 7.5 percent, which the bar shows cut down to 7.
    window->DownloadSocket_ReceiveProgress(1572864, 20971520, "");
    EXPECT_EQ(window->StaticTextProgress->Text(), "Downloading Installer. 1.50 of 20.00MB");
    EXPECT_EQ(window->ProgressBarProgress->Value(), 7);
    EXPECT_EQ(window->ProgressBarProgress->Maximum(), 100);
    EXPECT_TRUE(window->StaticTextProgress->Visible());
    EXPECT_TRUE(window->ProgressBarProgress->Visible());

    // An unknown length, as the client reports it (none or -1), keeps the form.
    for (const std::int64_t unknown : {0LL, -1LL}) {
        window->DownloadSocket_ReceiveProgress(3145728, unknown, "");
        EXPECT_EQ(window->StaticTextProgress->Text(), "Downloading Installer. 3.00 of 0.00MB") << unknown;
        // The bar keeps the 7 of the call before, since no share can be worked out without a
        // total.
        EXPECT_EQ(window->ProgressBarProgress->Value(), 7);
    }

    // Sizes beyond 32 bits, with more received than announced: 2,000,000,000,000 / 1048576 is
    // 1,907,348.63. The share would be about 190 percent and is held at 100.
    window->DownloadSocket_ReceiveProgress(2'000'000'000'000LL, 1'048'576'000'000LL, "");
    EXPECT_EQ(window->StaticTextProgress->Text(), "Downloading Installer. 1,907,348.63 of 1,000,000.00MB");
    EXPECT_EQ(window->ProgressBarProgress->Value(), 100);
}

TEST_F(VersionCheckTest, TheInstallerNeverComesOverPlainHttp)
{
    ::setenv("PLINTHWAY_INSTALLER_URL", service().plainUrl().c_str(), 1);
    // The settings have to be read again for the changed environment to count, and before the
    // login that uses them.
    framework::Settings::reload();
    answerVersionWith("2");
    DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
    auto window = logIn();
    // Confirms the premise: the window did take the plain address, so the failure below comes from
    // refusing it.
    ASSERT_EQ(window->downloadLocation.rfind("http://", 0), 0u);

    ASSERT_TRUE(testsupport::pumpUntil([] { return DialogExpectations::shown().size() == 2; }));
    EXPECT_EQ(DialogExpectations::shownMessages()[1].rfind(kDownloadFailed, 0), 0u);
    // The loop accepts an empty log too: what matters is that no request for the archive reached
    // the plain listener.
    for (const auto& request : requestsFor(standin::paths::kInstallerArchive))
        EXPECT_NE(request.listener, "plain");
    EXPECT_TRUE(framework::Launcher::launchedPaths().empty());
}

// What the desktop cannot open (no browser for the download link, no
// application for the installer archive or its disk image) is shown with its
// address or its place, so that the user can open it by hand.
TEST_F(VersionCheckTest, WhatTheDesktopCannotOpenIsShownWithItsPlace)
{
    const auto archive = desktop() / "plinthwayuploader.dmg.zip";
    const auto image = desktop() / "plinthwayuploader.dmg";
    struct Case {
        const char* name;
        // Runs before the login and sets how the launcher behaves in this case.
        std::function<void()> arrange;
        std::string version;
        // Runs right after the login, for the one case where the user has to do something.
        std::function<void(WindowUpload&)> act;
        std::string told;  // the message's beginning
        std::string place;
        // Set for the volume case alone: by then the image is open, and the update ends by
        // quitting once the message is read.
        bool quits = false;  // once the message is read
    };
    const auto volumes = home() / "Volumes";
    const std::vector<Case> cases = {
        {"the download link without a browser",
         [] { framework::Launcher::setShowURLHook([](const std::string&) { return false; }); }, "1",
         [](WindowUpload& w) {
             // The link appears only once the version answer has been handled, so the click has to
             // wait for it.
             ASSERT_TRUE(testsupport::pumpUntil([&] { return w.LabelDownload->Visible(); }));
             testsupport::click(*w.LabelDownload);
         },
         DesktopOpen::kAddressNotOpened, archiveAddress()},
        {"an archive no application opens",
         [] { framework::Launcher::setLaunchHook([](const std::string&, bool) { return false; }); }, "2",
         [](WindowUpload&) {}, "The downloaded installer " + kNotOpened, archive.string()},
        {"a disk image no application opens",
         [image] {
             // Plays the desktop: launching the archive writes the image beside it, as unpacking
             // would, and launching the image then reports failure.
             framework::Launcher::setLaunchHook([image](const std::string& path, bool) {
                 if (path != image.string())
                     writeFile(image, "disk image");
                 return path != image.string();
             });
         },
         "2", [](WindowUpload&) {}, "The installer's disk image " + kNotOpened, image.string()},
        {"a volume no application opens",
         [volumes] {
             // The fake is installed before setLaunchHook is called below, so that the hook of
             // this case is the one in force.
             testsupport::MainWindowFakeLauncher::install(volumes);
             auto unpacks = [volumes](const std::string& path, bool) {
                 // The archive unpacks and its image mounts, as the fake desktop does; the volume opens in nothing.
                 if (path == (volumes / "plinthwayuploader").string())
                     return false;
                 // Traced: "plinthwayuploader.dmg.zip" ends in .zip and its stem
                 // "plinthwayuploader.dmg" is written as the image; launching that takes the other
                 // branch and creates the folder "plinthwayuploader" among the volumes, which is
                 // the path refused above.
                 const std::filesystem::path item(path);
                 if (item.extension() == ".zip")
                     writeFile(item.parent_path() / item.stem(), "disk image");
                 else
                     std::filesystem::create_directories(volumes / item.stem());
                 return true;
             };
             framework::Launcher::setLaunchHook(unpacks);
         },
         "2", [](WindowUpload&) {}, "The installer's volume " + kNotOpened, (volumes / "plinthwayuploader").string(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before arrange, so that the hook set by the case is left standing.
        framework::Launcher::reset();
        c.arrange();
        answerVersionWith(c.version);
        DialogExpectations::clearShown();
        // The version's message (and the quit's), then what could not be opened.
        DialogExpectations::answer({DialogAnswer::ok(), DialogAnswer::ok()});
        // Answer "2" shows three messages, the automatic download, the quit and the failure to
        // open, while answer "1" shows the offer and the failure. The wait below counts the same
        // way.
        if (c.version == "2")
            DialogExpectations::answer(DialogAnswer::ok());
        auto window = logIn();
        c.act(*window);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return DialogExpectations::shown().size() == (c.version == "2" ? 3u : 2u); }));
        // The failure to open comes last in both roads, so the back of the list is the message to
        // check.
        const std::string told = DialogExpectations::shownMessages().back();
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        EXPECT_NE(told.find("\n\n" + c.place), std::string::npos) << told;
        if (c.quits) {
            // The last case: a program that quits takes no other.
            EXPECT_TRUE(testsupport::pumpUntil([] { return framework::Application::isQuitting(); }));
            break;
        }
        EXPECT_FALSE(framework::Application::isQuitting()) << "the user has the time to read it";
        // Closes the window and clears the Desktop for the next case. remove just returns false
        // for a missing file, as after the link case, which downloads nothing.
        window->Close();
        std::filesystem::remove(archive);
        std::filesystem::remove(image);
    }
}
