// The Upload button against the stand-in: its refusals, the scan of files and
// folders with its warnings, the folder-name checks, the space request as the
// service receives it and the answers that launch nothing.

#include "support/DialogExpectations.h"
#include "support/LaunchFixture.h"
#include "support/Pump.h"

#include "framework/BevelButton.h"
#include "framework/DialogAnswer.h"
#include "framework/FolderItem.h"
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Listbox.h"
#include "framework/PopupMenu.h"
#include "framework/Text.h"
#include "framework/TextField.h"
#include "jobs/CCFTPUpload.h"
#include "jobs/WindowFTPUpload.h"
#include "launch/LaunchRules.h"
#include "mainwindow/WindowUpload.h"
#include "common/OpenWindows.h"
#include "common/ServicePaths.h"
#include "standin/FaultPlan.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"

#include <filesystem>

#include <sys/stat.h>

using testsupport::DialogExpectations;
using testsupport::pumpUntil;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// The limit is inclusive: the cases below list a file of exactly this size without a warning about
// it, while kLimit + 1 is the smallest size reported as too large.
constexpr std::uint64_t kLimit = 28 * kMiB;

// The dialogs are compared as whole strings, so expected texts are joined with the framework's own
// line ending instead of a literal "\n".
const std::string kEol = framework::EndOfLine();
// A line break is refused for what it is, not as a "/".
const std::string kLineBreak = "One or more files or folders have a line break in their name, which the upload queue "
                               "cannot hold. Please rename them and try again!";
// A name ending in white space would be read back trimmed, as another file.
const std::string kWhiteSpace = "The following files have white space at the end of their name, which the upload "
                                "queue cannot keep: a resume would take them for other files. Please rename them and "
                                "try again!";

// Fixture for pressing Upload in a window that already has an event chosen, so a test that is not
// about the event gets past that refusal. The helpers split one press in two: pressExpecting
// covers what is said during the press, expectAnswerMessage what the service's reply brings later.
class Upload : public testsupport::LaunchFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before the window is used.
        LaunchFixture::SetUp();
        if (HasFatalFailure())
            return;
        chooseEvent("A & B");
    }

    // Presses Upload expecting exactly these messages (each answered OK).
    void pressExpecting(const std::vector<std::string>& messages)
    {
        // The order matters: old messages are dropped and one OK is queued per expected message
        // before the press, because the dialogs open while pressUpload runs. The whole list is
        // compared, so an extra, missing or reordered message fails. An empty list therefore
        // asserts that the press itself said nothing.
        DialogExpectations::clearShown();
        for (std::size_t i = 0; i < messages.size(); ++i)
            DialogExpectations::answer(framework::DialogAnswer::ok());
        pressUpload();
        EXPECT_EQ(DialogExpectations::shownMessages(), messages);
    }

    // Leaves the account `freeMB` of room, so that a space request is answered
    // with that number instead of "true".
    void leaveRoom(double freeMB) { service().model().setUsedSpace(kAccount, 1000.0 - freeMB); }

    // Waits for the answer to the last space request and the message it brings.
    void expectAnswerMessage(const std::string& message)
    {
        // Has to follow the press directly, before events are pumped far enough for the reply to
        // open its dialog: clearing afterwards would discard the very message waited for. The
        // ASSERT leaves only this helper, not the calling test.
        DialogExpectations::clearShown();
        DialogExpectations::answer(framework::DialogAnswer::ok());
        ASSERT_TRUE(waitForDialogs(1));
        EXPECT_EQ(DialogExpectations::shownMessages(), std::vector<std::string>{message});
    }

    // Both amounts are passed as text, so callers also pin how numbers are written, such as
    // "20.25" or "0.75", and not just their value.
    std::string notEnoughSpace(const std::string& upload, const std::string& room)
    {
        return "Your Venmarch Plinthway account doesn't seem to have enough space to upload these images." + kEol
            + kEol + "You are trying to upload " + upload + "MB but you seem to have only " + room
            + "MB of space available.";
    }

    void useFolderNames() { chooseCategory("Build Image Categories from Folder Names"); }
    // Lets one test run several cases in the same window. Only the rows go; files made for earlier
    // cases stay on disk, which does no harm because a case scans just what its own rows name.
    void clearList() { window().ListBoxPath->DeleteAllRows(); }
};

// Walks the refusals in the order they are checked. At the first press the list is empty as well,
// yet only the login message may appear; each later step then removes one obstacle to reach the
// next message.
TEST_F(Upload, RefusesWithoutLoginAListAndAnEvent)
{
    window().loggedIn = false;
    // A marker value: it must still be there after the press, which shows that a refused press
    // does not store the chosen event.
    window().finaleventId = 77;
    pressExpecting({"Please login by enetering the Venmarch Plinthway Username and Password above."});
    EXPECT_EQ(window().finaleventId, 77);

    window().loggedIn = true;
    pressExpecting({"Please drop some images or image folders you wish to upload and then try again."});

    ASSERT_TRUE(drop({makeFile("a.jpg")}));
    // Both the first entry, index 0, and no selection at all, index -1, count as having no event.
    window().PopupMenuEvents->setListIndex(0);
    pressExpecting({"Please select an event to which you wish to upload these images."});
    window().PopupMenuEvents->setListIndex(-1);
    pressExpecting({"Please select an event to which you wish to upload these images."});
    EXPECT_FALSE(spaceRequestOut());
}

// Mixes images to keep with one example of each thing the plain scan leaves out, then follows the
// result through the two warnings, the stored list, the total and the request sent.
TEST_F(Upload, ScanWarnsAboutLeftOutFilesAndAsksForRoomForTheImages)
{
    const auto shoot = makeFolder("Shoot");
    makeSparseFile("Shoot/big.jpg", 30 * kMiB);
    makeSparseFile("Shoot/ok.jpg", 10 * kMiB);
    makeFile("Shoot/notes.png");
    // Helper files are skipped silently, so neither this one nor Thumbs.db may turn up in the
    // warning about file types. The folder old.DS_Store is passed over in the same way, together
    // with the valid image inside it.
    makeFile("Shoot/.DS_Store");
    makeFile("Shoot/Thumbs.db");
    makeFile("Shoot/old.DS_Store/hidden.jpg");
    makeFile("Shoot/sub/deep.TIF", kMiB);
    makeFile("Shoot/sub/clip.mov");
    // Links are never followed: neither a link to an image elsewhere nor one
    // that leads back up the tree.
    const auto outside = makeFile("elsewhere/linked.jpg", kMiB);
    std::filesystem::create_symlink(outside, std::filesystem::path(shoot) / "link.jpg");
    // The target is resolved from the folder holding the link, so "up" leads to Shoot itself.
    // Following it would scan the same images again and again.
    std::filesystem::create_symlink("..", std::filesystem::path(shoot) / "sub" / "up");
    const auto top = makeFile("top.jpeg", kMiB);
    ASSERT_TRUE(drop({shoot, top}));
    leaveRoom(5);
    // The press has to put the real account number back in the field; the text typed here must
    // reach neither the field afterwards nor the request.
    window().TextFieldAcctNo->setText("someone else");

    // Two separate dialogs, size first and type second, each giving bare file names joined by
    // commas without their folders.
    pressExpecting({"The following files have been ignored as they are greater than 28MB in size." + kEol + kEol
                        + "big.jpg",
                    "The following files have been ignored as they are either not a jpeg or tif file." + kEol + kEol
                        + "notes.png,clip.mov"});

    // Order is part of the contract: rows in list order, and within a folder its own files before
    // those of its sub-folders.
    EXPECT_EQ(window().imagesToImport,
              (std::vector<std::string>{shoot + "/ok.jpg", shoot + "/sub/deep.TIF", top}));
    // 10 for ok.jpg, 1 for deep.TIF and 1 for top.jpeg make 12. The 30 MiB file and the linked
    // image add nothing.
    EXPECT_DOUBLE_EQ(window().totalSizeToUpload, 12.0);
    EXPECT_EQ(window().TextFieldAcctNo->Text(), kAccount);
    EXPECT_EQ(window().finaleventId, kEventAB);
    expectAnswerMessage(notEnoughSpace("12", "5"));

    const auto requests = spaceRequests();
    ASSERT_EQ(requests.size(), 1u);
    // These fields in this order, nothing else.
    EXPECT_EQ(requests[0].query, (standin::NamedValues{
                                     {"flag", "check_data_usage"}, {"upload_size", "12"}, {"pg_id", kAccount}}));
    // Although the request is a POST, its fields travel in the query and the body stays empty.
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].bodySize, 0u);
}

// Every kind of path the list can hold, as a row and inside a listed folder:
// a row is taken as whatever it is (a link as the file it names, for its
// size), a link inside a folder is passed over, the total counts what is
// there now, and the job leaves out what has gone since the scan.
TEST_F(Upload, EveryKindOfPathIsScannedCountedAndLaunchedAsItStands)
{
    namespace fs = std::filesystem;
    const auto ok = makeFile("ok.jpg", kMiB);
    const auto far = makeFile("elsewhere/far.jpg", 2 * kMiB);
    const auto folder = makeFolder("elsewhere/folder");
    const auto shoot = makeFolder("Shoot");
    const auto deep = makeFile("Shoot/sub/deep.tif", kMiB);
    makeSparseFile("Shoot/big.jpg", 30 * kMiB);
    fs::create_symlink(far, fs::path(shoot) / "inner-link.jpg");
    fs::create_symlink(folder, fs::path(shoot) / "inner-folder-link");
    fs::create_symlink("nowhere.jpg", fs::path(shoot) / "inner-dangling.jpg");
    const std::string innerPipe = shoot + "/inner-pipe.jpg";
    // A pipe with an image's name. A plain blocking open for reading would wait for a writer that
    // never comes, so the scan has to get by without opening it.
    ASSERT_EQ(::mkfifo(innerPipe.c_str(), 0600), 0);
    const std::string toImage = desktop().string() + "/toImage.jpg";
    const std::string toFolder = desktop().string() + "/toFolder.jpg";
    const std::string dangling = desktop().string() + "/dangling.jpg";
    const std::string pipe = desktop().string() + "/pipe.jpg";
    // No file is made under this name, but its folder, the Desktop, exists. That sets it apart
    // from the row missing/x.jpg, whose folder is absent too: the scan keeps the first and drops
    // the second without a message.
    const std::string gone = desktop().string() + "/gone.jpg";
    fs::create_symlink(far, toImage);
    fs::create_symlink(folder, toFolder);
    fs::create_symlink("nowhere.jpg", dangling);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto notes = makeFile("notes.png");

    for (const auto& row : {ok, toImage, toFolder, dangling, pipe, gone, desktop().string() + "/missing/x.jpg",
                            notes, shoot})
        addRow(row);
    pressExpecting({"The following files have been ignored as they are greater than 28MB in size." + kEol + kEol
                        + "big.jpg",
                    "The following files have been ignored as they are either not a jpeg or tif file." + kEol + kEol
                        + "notes.png"});
    // Rows with an image's name are kept whatever they turn out to be, even a link to a folder, a
    // dangling link or a pipe. Inside Shoot the three links are gone, while the pipe stays and
    // comes before the image in the sub-folder.
    EXPECT_EQ(window().imagesToImport, (std::vector<std::string>{ok, toImage, toFolder, dangling, pipe, gone,
                                                                 innerPipe, deep}));
    // 1 for ok.jpg, 2 for the file behind toImage.jpg and 1 for deep.tif. The link to a folder,
    // the dangling link, the pipes and the absent file count as nothing.
    EXPECT_DOUBLE_EQ(window().totalSizeToUpload, 4.0);
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 1; }));
    // A null entry is written as "<nil>", so it would show up as a mismatch in the comparison
    // instead of crashing the test.
    std::vector<std::string> launched;
    for (const auto& file : jobs().front()->filesToUpload)
        launched.push_back(file ? file->AbsolutePath() : "<nil>");
    // Compared with imagesToImport only gone.jpg is absent. The dangling link stays, since the
    // link itself exists even though its target does not.
    EXPECT_EQ(launched, (std::vector<std::string>{ok, toImage, toFolder, dangling, pipe, innerPipe, deep}));
    // The job never finishes the images it cannot read as files: closing its
    // window, with a Yes to the question, ends it.
    DialogExpectations::answer(framework::DialogAnswer::press(framework::MessageDialogButtonRole::Action));
    EXPECT_TRUE(activeFTPUploadWindow->Close());
}

// Table of lists that must end without a space request in plain mode. Several cases combine faults
// to pin which one is reported: a line break beats white space, and both beat the size warning.
TEST_F(Upload, PlainModeRefusals)
{
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas convert to because they capture nothing.
        // They get the fixture as an argument instead, and a case's files are made only when its
        // turn comes.
        std::vector<std::string> (*make)(Upload&);
        std::vector<std::string> messages;
    };
    const std::string tooLarge = "The following files have been ignored as they are greater than 28MB in size.";
    const std::vector<Case> cases = {
        {"only files over the limit",
         [](Upload& t) {
             // One byte over the limit is enough. With no image left, the warning is followed by a
             // second message that ends the press.
             return std::vector<std::string>{t.makeSparseFile("huge.jpg", kLimit + 1),
                                             t.makeSparseFile("huge2.tiff", 40 * kMiB)};
         },
         {tooLarge + kEol + kEol + "huge.jpg,huge2.tiff", "There are no valid files to upload."}},
        {"a folder name with a line break wins over everything",
         [](Upload& t) {
             // The folder also holds an oversized file and a badly named one, yet a single message
             // is expected: the size warning must not come first.
             t.makeSparseFile("line\nbreak/huge.jpg", 40 * kMiB);
             t.makeFile("line\nbreak/bad\nname.jpg");
             return std::vector<std::string>{t.desktop().string() + "/line\nbreak"};
         },
         {kLineBreak}},
        {"a file name with a line break",
         [](Upload& t) {
             return std::vector<std::string>{t.makeFile("fine.jpg"), t.makeFile("two\nlines.jpg"),
                                             t.makeSparseFile("huge.jpg", 40 * kMiB)};
         },
         {kLineBreak}},
        {"file names with white space at the end",
         [](Upload& t) {
             // The bytes C2 A0 are a no-break space in UTF-8, so white space here means more than
             // blanks and tabs. The name is found inside a listed folder as well as on rows. The
             // leading blank of " lead.jpg" is accepted, and the message quotes names to make the
             // trailing character visible.
             t.makeFile("Set/inner.jpg\xC2\xA0");
             return std::vector<std::string>{t.makeFile("fine.jpg"), t.makeFile("shot.jpg "),
                                             t.makeFile(" lead.jpg"), t.makeFile("take.tif\t"),
                                             t.desktop().string() + "/Set", t.makeSparseFile("huge.jpg", 40 * kMiB)};
         },
         {kWhiteSpace + kEol + kEol + "\"shot.jpg \",\"take.tif\t\",\"inner.jpg\xC2\xA0\""}},
        {"a line break wins over white space",
         [](Upload& t) {
             return std::vector<std::string>{t.makeFile("shot.jpg "), t.makeFile("two\nlines.jpg")};
         },
         {kLineBreak}},
        {"only empty images",
         [](Upload& t) { return std::vector<std::string>{t.makeFile("empty.jpg", 0)}; },
         {"Error determining size of files being uploaded."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearList();
        for (const auto& path : c.make(*this))
            addRow(path);
        pressExpecting(c.messages);
        EXPECT_FALSE(spaceRequestOut());
    }
}

// In this mode a fault stops the press with one message and no partial upload, unlike plain mode,
// where oversized and foreign files are merely left out. Each case has its own folder, c1 to c10,
// so files of one cannot affect another.
TEST_F(Upload, FolderNameModeRefusesEveryFaultWithOneMessage)
{
    useFolderNames();
    // Choosing the folder-name entry must leave the collection menu at its first entry; the cases
    // rely on that starting state.
    ASSERT_TRUE(window().PopupMenuCollection->ListIndex() == 0);
    const std::string loose =
        "You have selected to build image categories from folder names, however you dont have one or more images in "
        "Folders. Either remove those images or add them to folders and try again.";
    const std::string reserved =
        "One or more Folder Names are Unsorted or Rejects which are reserved category names in Venmarch Plinthway. "
        "Please rename them and try again.";
    const std::string nested =
        "You have selected to build image categories from folder names, however you have nested folders. Please "
        "delete nested folders and try again.";
    const std::string sizes = "The following files are greater than 28MB in size. Please delete them and try again.";
    const std::string types =
        "The following files are neither jpeg or tiff file formats. Please delete them and try again.";

    struct Case {
        const char* name;
        std::vector<std::string> rows;  // under the Desktop; a trailing "/" makes a folder
        std::string message;
    };
    // Row faults are reported in row order: in c1 the loose image precedes "unsorted" and wins, in
    // c2 "rEJECTS" precedes the loose image and wins. Among the contents, nesting is reported
    // before size, as c3 has both, and size before type, as the oversized .psd in c5 is reported
    // for its size.
    const std::vector<Case> cases = {
        {"a listed image", {"c1/A/", "c1/loose.jpg", "c1/unsorted/"}, loose},
        {"a reserved name in any case before a listed image", {"c2/A/", "c2/rEJECTS/", "c2/loose.jpg"}, reserved},
        {"a sub-folder, whatever else is wrong", {"c3/A/", "c3/B/"}, nested},
        {"files over the limit, by name", {"c4/A/"}, sizes + kEol + kEol + "a.jpg,b.jpg"},
        {"a large file of another type counts as large", {"c5/A/"}, sizes + kEol + kEol + "big.psd"},
        {"a file of another type", {"c6/A/"}, types + kEol + kEol + "small.psd,x"},
        {"a file name with a line break", {"c7/A/"}, kLineBreak},
        {"a folder name with a line break", {"c8/Line\nBreak/"}, kLineBreak},
        {"file names with white space at the end", {"c10/A/"}, kWhiteSpace + kEol + kEol + "\"a.jpg \""},
        {"only empty folders and helper files", {"c9/A/", "c9/B/"}, "Error determining size of files being uploaded."},
    };
    makeFile("c1/A/a.jpg");
    makeFile("c2/A/a.jpg");
    makeFile("c3/A/sub/x.jpg");
    makeSparseFile("c3/B/huge.jpg", 40 * kMiB);
    makeSparseFile("c4/A/a.jpg", kLimit + 1);
    makeSparseFile("c4/A/b.jpg", kLimit + 1);
    // Exactly at the limit, so it must be absent from the message that names a.jpg and b.jpg. The
    // 40 MiB Thumbs.db.jpg must be absent too, because names containing Thumbs.db are passed over
    // by the checks.
    makeSparseFile("c4/A/exact.jpg", kLimit);
    makeSparseFile("c4/A/Thumbs.db.jpg", 40 * kMiB);
    makeSparseFile("c5/A/big.psd", 40 * kMiB);
    makeFile("c6/A/small.psd");
    makeFile("c6/A/x");
    makeFile("c6/A/ok.tif");
    makeFile("c7/A/two\nlines.jpg");
    makeFile("c8/Line\nBreak/a.jpg");
    makeFile("c10/A/a.jpg ");
    makeFile("c10/A/ b.jpg");
    makeFolder("c9/A");
    // Has to be empty: helper files are skipped by the checks but do count in the total, so a
    // single byte here would make the total non-zero and the expected error would not appear.
    makeFile("c9/B/.DS_Store", 0);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearList();
        for (const auto& row : c.rows) {
            // Folders filled above are only looked up again by this call, while rows such as
            // c1/loose.jpg and c1/unsorted/ come into being here.
            const auto path = row.back() == '/' ? makeFolder(row.substr(0, row.size() - 1)) : makeFile(row);
            addRow(path);
        }
        pressExpecting({c.message});
        EXPECT_FALSE(spaceRequestOut());
        // A refusal must leave the mode switched on, so that the user can correct the folders and
        // press again.
        EXPECT_TRUE(window().buildCatsfromFolder);
    }
}

// A is dropped twice but must be asked for once. A counts 1 + 0.5 + 0.5 = 2 and B counts 1, which
// gives 3; counting A again would give 5, and following the link in B would add 1 more.
TEST_F(Upload, FolderNameModeAsksForRoomForEachFolderOnce)
{
    useFolderNames();
    const auto a = makeFolder("A");
    makeFile("A/one.jpg", kMiB);
    makeFile("A/.DS_Store", kMiB / 2);  // passed over by the checks, counted in the size
    makeFile("A/Thumbs.db.jpg", kMiB / 2);
    const auto b = makeFolder("B");
    makeFile("B/two.TIFF", kMiB);
    std::filesystem::create_symlink(a + "/one.jpg", b + "/link.jpg");
    ASSERT_TRUE(drop({a, b, a}));
    leaveRoom(1);

    pressExpecting({});
    expectAnswerMessage(notEnoughSpace("3", "1"));
    // This mode hands over folders instead of files: FolderNames holds each path once, in list
    // order, and imagesToImport stays empty.
    EXPECT_EQ(window().FolderNames, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(window().imagesToImport.empty());
    ASSERT_EQ(spaceRequests().size(), 1u);
    EXPECT_EQ(queryValue(spaceRequests()[0], "upload_size"), "3");
}

TEST_F(Upload, SizesGoOutAsPlainDecimalsAndTheAccountEncoded)
{
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::string sent;
    };
    // Sizes are bytes divided by 1048576, written with up to seven significant digits and no
    // exponent. One byte is 0.00000095367431..., sent as 0.0000009536743; 3 MiB plus 12345 bytes
    // is 3.01177311..., sent as 3.011773. Whole numbers carry no decimal point.
    const std::vector<Case> cases = {
        {{kMiB, kMiB, kMiB}, "3"},
        {{1}, "0.0000009536743"},
        {{kMiB / 4 + kMiB * 20}, "20.25"},
        {{3 * kMiB + 12345}, "3.011773"},
    };
    // An account number the service does not know, with characters that would
    // split the query unless encoded.
    window().accountNo = "PG 1+0&0=x";
    // Runs on across the cases, so a file name is not reused with a different size.
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        clearList();
        for (const auto size : c.sizes) {
            const auto path = makeFile("size" + std::to_string(file++) + ".jpg", size);
            addRow(path);
        }
        // The service keeps the requests of earlier cases, so this one is recognised by the count
        // growing by exactly one.
        const std::size_t before = spaceRequests().size();
        pressExpecting({});
        expectAnswerMessage("Error while checking plinthway usage.");
        const auto requests = spaceRequests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(queryValue(requests.back(), "upload_size"), c.sent);
        EXPECT_EQ(queryValue(requests.back(), "pg_id"), "PG 1+0&0=x");
        // An unencoded "&" in the account number would split it and produce a fourth field.
        EXPECT_EQ(requests.back().query.size(), 3u);
    }
}

// Feeds prepared replies to the space check. A reply counts as an amount only if it is a plain
// number once surrounding white space is removed; for anything else the general failure text is
// shown.
TEST_F(Upload, AnswersOtherThanTrueShowTheirMessage)
{
    // 81/4 MiB is 20.25, an amount with decimals that has to appear unchanged in the message.
    ASSERT_TRUE(drop({makeSparseFile("a.jpg", kMiB * 81 / 4)}));
    const std::string ajax(standin::paths::kPhotographerAjax);
    const std::string failed = "Error while checking plinthway usage.";
    struct Case {
        std::string body;
        std::string message;
        int status = 200;
    };
    // "  12 \r\n" is trimmed and read as 12, whereas "12 MB", digits followed by control bytes and
    // a number of 100000 digits are rejected, although they all start with digits.
    const std::vector<Case> cases = {
        {"Database error: try later", failed},
        {"  12 \r\n", notEnoughSpace("20.25", "12")},
        {"0.75", notEnoughSpace("20.25", "0.75")},
        // An answer that names no amount is no answer about the space: the
        // check failed, whatever room the account has. Never the reply itself.
        {"", failed},
        {"<html>full</html>", failed},
        {"<html><body>502 Bad Gateway</body></html>", failed, 502},
        {std::string("12\x01\xff", 4), failed},
        {std::string(100000, '7'), failed},
        {"12 MB", failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Planted anew before each press, so that the request of this case meets the reply of this
        // case.
        service().injectFault(ajax, standin::Fault::withStatus(c.status, c.body));
        pressExpecting({});
        expectAnswerMessage(c.message);
    }
}

// Thousands of rows are checked in slices while the window keeps answering; a
// press meanwhile ends the checks of the one before.
TEST_F(Upload, APressWhileThePreviousOnesChecksRunReplacesThem)
{
    chooseEvent("A & B");
    std::vector<std::string> files;
    // 3000 files of 1024 bytes are 3072000 bytes, or 2.9296875 MB, which the message shows as
    // 2.93. The number of files is what keeps the scan going long enough to be interrupted.
    for (int i = 0; i < 3000; ++i)
        files.push_back(makeFile("Many/img" + std::to_string(i) + ".jpg", 1024));
    ASSERT_TRUE(drop(files));
    leaveRoom(1);

    // Triggers the button directly and gets control back with the scan still running, as the next
    // check confirms. The second press then arrives in the middle of it.
    window().BevelButtonUpload->Action();
    EXPECT_TRUE(window().uploadScanRunning);
    pressExpecting({});
    expectAnswerMessage(notEnoughSpace("2.93", "1"));
    // The condition is never true, so this simply lets 300 ms of events pass, giving a leftover
    // scan time to send a second request or open a second dialog before the counts are checked.
    waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(spaceRequests().size(), 1u);
    EXPECT_EQ(DialogExpectations::shown().size(), 1u);
}

// Here the first press has finished its scan and its request is already with the service. The
// reply to it must be dropped, so that the user sees one message and not two.
TEST_F(Upload, ASecondPressBeforeTheAnswerReplacesTheFirst)
{
    ASSERT_TRUE(drop({makeFile("a.jpg", kMiB)}));
    leaveRoom(0.5);
    service().injectFault(std::string(standin::paths::kPhotographerAjax),
                         standin::Fault::delayed(std::chrono::milliseconds(300)));

    pressExpecting({});
    // Without this wait the second press could replace the first before its request had arrived,
    // and the test would no longer cover two requests in flight.
    ASSERT_TRUE(pumpUntil([&] { return spaceRequests().size() == 1; }));
    pressExpecting({});
    expectAnswerMessage(notEnoughSpace("1", "0.5"));

    // Both answers were sent; only the second press's arrived.
    ASSERT_TRUE(pumpUntil([&] {
        const auto requests = spaceRequests();
        // A status other than 0 marks a request as answered. Only once both are can a missing
        // second dialog mean that the first reply was ignored, not that it is still to come.
        return requests.size() == 2 && requests[0].status != 0 && requests[1].status != 0;
    }));
    testsupport::pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(DialogExpectations::shown().size(), 1u);
}

} // namespace

TEST_F(Upload, ASpaceCheckTheServiceNeverAnswersSaysSoAndLaunchesNothing)
{
    ASSERT_TRUE(drop({makeFile("one.jpg", kMiB)}));
    service().injectFault(std::string(standin::paths::kPhotographerAjax), standin::Fault::noAnswer(), 1);
    pressExpecting({});
    ASSERT_TRUE(spaceRequestOut());
    expectAnswerMessage(ServicePaths::kNoAnswer);
    // After giving up, the socket must be free again, or a later press would find it still
    // occupied.
    EXPECT_FALSE(window().spaceTest->isBusy());
    EXPECT_TRUE(jobs().empty());
}

TEST_F(Upload, NoUploadStartsWithoutThePolicyAndSignatureWhichAreAskedForAgain)
{
    ASSERT_TRUE(drop({makeFile("one.jpg", kMiB)}));
    // Pointers to members let the loop blank one of the two at a time: lacking either is enough to
    // refuse the upload. By the end of a round both have been fetched again, so the next one
    // starts complete.
    for (auto missing : {&WindowUpload::policy, &WindowUpload::signature}) {
        window().*missing = std::string();
        // Counted before the press, since the press itself sends the new request; exactly one more
        // is expected afterwards.
        const auto asked = requestCount(standin::paths::kGetSignature);
        pressExpecting({launch::kNoUploadPermission});
        EXPECT_FALSE(spaceRequestOut());
        EXPECT_TRUE(jobs().empty());
        ASSERT_TRUE(pumpUntil([&] { return !window().policy.empty() && !window().signature.empty(); }));
        EXPECT_EQ(requestCount(standin::paths::kGetSignature), asked + 1);
    }
    // With both back, the press goes on to the space check.
    pressExpecting({});
    EXPECT_TRUE(spaceRequestOut());
}

// Each press that says the permission has been asked for again has its request
// reach the service: no request on its way is abandoned for the next, which
// could leave one or the other unsent, whether the login's request or a
// press's is the one still out.
TEST_F(Upload, EachPressThatAsksForThePermissionAgainHasItsRequestReachTheService)
{
    ASSERT_TRUE(drop({makeFile("one.jpg", kMiB)}));
    const std::string path(standin::paths::kGetSignature);
    struct Case {
        const char* name;
        bool loginRequestOut;
    };
    for (const Case c : {Case{"the login's request still out", true}, Case{"the login's request answered", false}}) {
        SCOPED_TRACE(c.name);
        window().policy.clear();
        window().signature.clear();
        // Every request for the pair fails, each answered after a while.
        service().faults().clear();
        // The delay keeps a request open while the next press comes, which is the overlap being
        // tested. Ten failures are more than the four requests of a case use up, so none succeeds
        // and fills in the pair; those left over are cleared at the start of the next case.
        service().setReplyDelay(std::chrono::milliseconds(100));
        service().injectFault(path, standin::Fault::withStatus(500, "Internal Server Error"), 10);
        // Taken before the login's request goes out, so that request belongs to the total in both
        // cases, whether or not it is answered before the first press.
        const std::size_t before = requestCount(path);
        // The request a login sends.
        window().HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));
        if (!c.loginRequestOut) {
            ASSERT_TRUE(pumpUntil([&] { return !window().HTTPSocketSignature->isBusy(); }));
        }

        for (int press = 0; press < 3; ++press)
            pressExpecting({launch::kNoUploadPermission});
        // The socket becomes idle only after the requests waiting behind the current one have been
        // sent and answered, so the count is final from here on.
        ASSERT_TRUE(pumpUntil([&] { return !window().HTTPSocketSignature->isBusy(); }));

        // One request from the login and one for each of the three presses. A smaller number would
        // mean that a press promised a request that did not get through.
        EXPECT_EQ(requestCount(path), before + 4);
        EXPECT_TRUE(window().policy.empty());
        EXPECT_FALSE(spaceRequestOut());
        EXPECT_TRUE(jobs().empty());
    }
    service().faults().clear();
}
