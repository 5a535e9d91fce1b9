/*
 * Runs the file layer against a real file system: looking up and listing items, reading and
 * writing streams, opening files without following links, and replacing a file through a temporary
 * twin, directly or through the queue that does it on a writer thread. Each fixture test builds
 * its own tree in a fresh folder and mostly reads results back with plain streams and system
 * calls, so that the code under test does not vouch for itself. Queued rewrites report through the
 * Qt event loop unless asked otherwise, so those tests pump events until the reports are in or ten
 * seconds have passed. Some tests change process-wide state, such as the umask, the file-size
 * limit or the effective user, and set it back before they go on.
 */
#include "framework/AtomicRewrite.h"
#include "framework/BinaryStream.h"
#include "framework/FolderItem.h"
#include "framework/RewriteQueue.h"
#include "framework/Seams.h"
#include "framework/StandardFolder.h"
#include "framework/TextInputStream.h"
#include "framework/TextOutputStream.h"
#include "framework/private/BackgroundClose.h"
#include "framework/private/Posix.h"
#include "framework/private/RenameOrder.h"
#include "harness/SmallDisk.h"
#include "support/WriterHold.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <thread>
#include <sys/syscall.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace framework;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own and removes it afterwards. The helpers are public
// because some cases reach them through a Files reference inside a lambda, where protected members
// of the base could not be used.
class Files : public ::testing::Test {
public:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/plinthway-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }

    void TearDown() override
    {
        // The seams are shared by the whole process, so a test that pointed them into its folder
        // must not leave them to the next one.
        Seams::reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void write(const std::string& relative, const std::string& content, mode_t mode = 0644) const
    {
        // Missing parents are made on the way. Writing "work/queue_temp.txt/inside" therefore puts
        // a folder where the twin would go, which several tests use to make a rewrite fail.
        fs::create_directories(fs::path(path(relative)).parent_path());
        // The unnamed stream is closed at the end of this statement, so the content is in place
        // before the mode is set. The mode is set separately because the umask would cut down the
        // one given at creation.
        std::ofstream(path(relative), std::ios::binary) << content;
        ::chmod(path(relative).c_str(), mode);
    }

    // A missing file reads as an empty string, just like an empty one; tests that must tell them
    // apart also ask whether the file exists.
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // The target is stored as written and need not exist. A relative one counts from the link's
    // own folder, so link("loop", "loop") makes a link that names itself.
    void link(const std::string& target, const std::string& relative) const
    {
        ASSERT_EQ(::symlink(target.c_str(), path(relative).c_str()), 0);
    }

    // Looks at the path itself, not at what a link names. Gives the permission bits, with the
    // set-id and sticky bits, or -1 when nothing is there.
    static int mode(const std::string& absolute)
    {
        struct stat info {};
        return ::lstat(absolute.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    }

    std::shared_ptr<FolderItem> item(const std::string& relative) const { return folderItemFromPath(path(relative)); }

    std::string root_;
};

// What the application's folder-emptying routine does: entries from the last
// to the first, folders emptied depth first and then deleted.
void deleteContents(const FolderItem& folder)
{
    // Positions start at 1 and close up after a deletion. Going forward through three entries,
    // deleting the first would move the second to position 1 and the next step would miss it.
    for (int i = folder.Count(); i >= 1; --i) {
        auto entry = folder.Item(i);
        // An entry that vanished after the count was taken gives null and is passed over.
        if (!entry)
            continue;
        // Directory() is false for a link to a folder, so the recursion stays out of folders that
        // are merely linked to; Delete() then removes the link.
        if (entry->Directory())
            deleteContents(*entry);
        entry->Delete();
    }
}

std::vector<std::string> namesIn(const FolderItem& folder)
{
    std::vector<std::string> names;
    for (int i = 1, n = folder.Count(); i <= n; ++i)
        names.push_back(folder.Item(i)->Name());
    return names;
}

} // namespace

TEST_F(Files, ListingAndDeletingAFolderNeverFollowsALink)
{
    write("folder/a.txt", "a");
    write("folder/sub/deeper/c.txt", "c");
    write("outside/keep.txt", "keep");
    write("outside/inner/x.txt", "x");
    link(path("outside"), "folder/toOutside");
    link(path("outside/keep.txt"), "folder/toKeep");
    link(path("nowhere"), "folder/dangling");

    auto folder = item("folder");
    ASSERT_TRUE(folder);
    // The listing is sorted by name and holds links, even a dangling one, as entries. With five of
    // them, positions 0 and 6 lie just outside on either side.
    EXPECT_EQ(namesIn(*folder), (std::vector<std::string>{"a.txt", "dangling", "sub", "toKeep", "toOutside"}));
    EXPECT_EQ(folder->Item(0), nullptr);
    EXPECT_EQ(folder->Item(6), nullptr);

    auto toOutside = folder->Child("toOutside");
    EXPECT_TRUE(toOutside->Exists());
    EXPECT_TRUE(toOutside->IsLink());
    EXPECT_FALSE(toOutside->Directory());
    EXPECT_EQ(toOutside->Count(), 0);
    auto dangling = folder->Child("dangling");
    EXPECT_TRUE(dangling->Exists());
    EXPECT_FALSE(dangling->Directory());
    // Length does follow the link: "keep" is four bytes.
    EXPECT_EQ(folder->Child("toKeep")->Length(), 4u);

    deleteContents(*folder);

    EXPECT_TRUE(folder->Directory());
    EXPECT_EQ(folder->Count(), 0);
    // Everything in the folder is gone, yet what its links named still has its content.
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    EXPECT_EQ(read("outside/inner/x.txt"), "x");
}

TEST_F(Files, ListingSeesChangesMadeMeanwhile)
{
    write("folder/1.jpg", "");
    write("folder/2.jpg", "");
    auto folder = item("folder");
    ASSERT_EQ(folder->Count(), 2);
    ASSERT_TRUE(folder->Item(2)->Delete());
    // Count() gave 2 a moment ago, but only one entry is left, so position 2 has to be empty
    // rather than answer from a remembered listing.
    EXPECT_EQ(folder->Item(2), nullptr);
    write("folder/0.jpg", "");
    ASSERT_EQ(folder->Count(), 2);
    // The new file sorts before 1.jpg and takes position 1, although it was made last.
    EXPECT_EQ(folder->Item(1)->Name(), "0.jpg");
}

TEST_F(Files, DeleteAndRenameFailSafely)
{
    write("full/inside.txt", "inside");
    write("a.txt", "A");
    write("b.txt", "B");
    link(path("full"), "linkToFull");

    auto full = item("full");
    // A folder that still has entries is refused whole; emptying it first is the caller's work, as
    // deleteContents does.
    EXPECT_FALSE(full->Delete());
    EXPECT_EQ(full->LastErrorCode(), ENOTEMPTY);
    EXPECT_EQ(read("full/inside.txt"), "inside");

    auto missing = item("missing.txt");
    EXPECT_FALSE(missing->Delete());
    EXPECT_EQ(missing->LastErrorCode(), ENOENT);

    // Deleting a link to a full folder succeeds where deleting the folder fails, because only the
    // link goes.
    auto linkToFull = item("linkToFull");
    EXPECT_TRUE(linkToFull->Delete());
    EXPECT_FALSE(linkToFull->Exists());
    EXPECT_EQ(read("full/inside.txt"), "inside");

    auto a = item("a.txt");
    // A rename stays within its folder and replaces nothing: a name in use gives EEXIST, and one
    // that is empty, is ".." or has a slash gives EINVAL. After each refusal the item must still
    // hold its old path.
    const struct {
        const char* name;
        int error;
    } refused[] = {{"b.txt", EEXIST}, {"x/y", EINVAL}, {"..", EINVAL}, {"", EINVAL}};
    for (const auto& r : refused) {
        EXPECT_FALSE(a->setName(r.name)) << r.name;
        EXPECT_EQ(a->LastErrorCode(), r.error) << r.name;
        EXPECT_EQ(a->AbsolutePath(), path("a.txt"));
    }
    EXPECT_EQ(read("a.txt"), "A");
    EXPECT_EQ(read("b.txt"), "B");

    EXPECT_TRUE(a->setName("renamed.txt"));
    EXPECT_EQ(a->AbsolutePath(), path("renamed.txt"));
    EXPECT_EQ(read("renamed.txt"), "A");
    EXPECT_FALSE(item("a.txt")->Exists());
}

TEST_F(Files, CreatesWithExactModesAndNeverThroughALink)
{
    // A fixed umask makes the modes predictable: 0700 loses nothing to 022, and the default folder
    // mode comes out as 0755. The earlier umask is kept to be put back.
    const mode_t previous = ::umask(022);
    auto folder = item("work");
    ASSERT_TRUE(folder->CreateAsFolder(0700));
    EXPECT_EQ(folder->Permissions(), 0700);
    EXPECT_FALSE(folder->CreateAsFolder(0700));
    EXPECT_EQ(folder->LastErrorCode(), EEXIST);
    ASSERT_TRUE(item("plain")->CreateAsFolder());
    EXPECT_EQ(mode(path("plain")), 0755);

    ::umask(0);
    // With no umask to help, 0600 has to come from the creation itself.
    auto file = folder->Child("queue.txt");
    auto out = file->CreateTextFile(0600);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->WriteLine("line"));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(file->Permissions(), 0600);
    ::chmod(file->AbsolutePath().c_str(), 0666);
    // Creating over an existing file that everyone may write both empties it and narrows it from
    // 0666 to 0600.
    ASSERT_TRUE(file->CreateTextFile(0600));
    EXPECT_EQ(file->Permissions(), 0600);
    EXPECT_EQ(file->Length(), 0u);
    ::umask(previous);

    write("victim.txt", "precious", 0644);
    link(path("victim.txt"), "work/planted.txt");
    // A link stands where the file would go. Every way of creating, appending, editing or changing
    // permissions must refuse it, since following it would alter victim.txt outside the folder.
    auto planted = folder->Child("planted.txt");
    EXPECT_EQ(planted->CreateTextFile(0600), nullptr);
    EXPECT_EQ(planted->LastErrorCode(), ELOOP);
    EXPECT_EQ(planted->AppendToTextFile(), nullptr);
    EXPECT_EQ(planted->CreateBinaryFile(), nullptr);
    EXPECT_EQ(planted->OpenAsBinaryFile(true), nullptr);
    EXPECT_FALSE(planted->setPermissions(0777));
    EXPECT_FALSE(planted->CreateAsFolder(0700));
    EXPECT_EQ(read("victim.txt"), "precious");
    EXPECT_EQ(mode(path("victim.txt")), 0644);

    // A plain open of a FIFO for reading blocks until somebody writes to it, so the refusal must
    // come without such a wait or the test would hang here.
    ASSERT_EQ(::mkfifo(path("work/pipe").c_str(), 0600), 0);
    auto pipe = folder->Child("pipe");
    EXPECT_EQ(pipe->OpenAsTextFile(), nullptr);
    EXPECT_EQ(pipe->CreateTextFile(), nullptr);
    EXPECT_EQ(folder->OpenAsTextFile(), nullptr);
}

TEST_F(Files, TextReadersAcceptEveryLineEnd)
{
    // "\r\n" counts as one line end, so "a\r\n\r\nb" has one empty line in the middle. A line end
    // that closes the content adds no further empty line, and ReadAll turns each kind of end into
    // "\n" without adding a missing last one.
    const struct {
        const char* content;
        std::vector<std::string> lines;
        const char* all;
    } cases[] = {
        {"a\nb\n", {"a", "b"}, "a\nb\n"},
        {"a\r\nb\r\n", {"a", "b"}, "a\nb\n"},
        {"a\rb\r", {"a", "b"}, "a\nb\n"},
        {"a\r\n\r\nb", {"a", "", "b"}, "a\n\nb"},
        {"\xC3\xA4 no end", {"\xC3\xA4 no end"}, "\xC3\xA4 no end"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        write("in.txt", c.content);
        auto in = item("in.txt")->OpenAsTextFile();
        ASSERT_TRUE(in);
        std::vector<std::string> lines;
        while (!in->EndOfFile())
            lines.push_back(in->ReadLine());
        EXPECT_EQ(lines, c.lines) << c.content;
        EXPECT_EQ(item("in.txt")->OpenAsTextFile()->ReadAll(), c.all) << c.content;
    }

    auto file = item("out.txt");
    auto out = file->CreateTextFile(0600);
    out->WriteLine("one");
    // Write adds no line end; the WriteLine() without text after it finishes the line.
    out->Write("two");
    out->WriteLine();
    ASSERT_TRUE(out->Close());
    auto more = file->AppendToTextFile();
    more->WriteLine("three");
    ASSERT_TRUE(more->Close());
    EXPECT_EQ(read("out.txt"), "one\ntwo\nthree\n");
}

// What another user could have put in a private folder is never read as the
// user's own: not through a link in its place, not when someone else owns it.
TEST_F(Files, AFileOfTheUsersOwnIsReadAndNothingElse)
{
    write("work/own.txt", "mine\n", 0600);
    write("elsewhere/secret.txt", "someone else's\n", 0600);
    link(path("elsewhere/secret.txt"), "work/link.txt");
    write("work/stranger.txt", "planted\n", 0666);
    ASSERT_EQ(::mkfifo(path("work/pipe").c_str(), 0600), 0);
    fs::create_directories(path("work/folder"));
    // Only the superuser can give a file to somebody else.
    const bool canGiveAway = ::geteuid() == 0;
    if (canGiveAway) {
        // Handing the file to another user id is what should make the read fail; its mode 0666
        // would let anyone read it.
        ASSERT_EQ(::chown(path("work/stranger.txt").c_str(), 65534, 65534), 0);
    }
    const struct {
        const char* name;
        bool read;
        int error;
    } cases[] = {
        {"own.txt", true, 0},
        {"link.txt", false, ELOOP},
        {"stranger.txt", !canGiveAway, canGiveAway ? EPERM : 0},
        {"pipe", false, EINVAL},
        {"folder", false, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = item(std::string("work/") + c.name);
        const auto in = file->OpenOwnTextFile();
        EXPECT_EQ(in != nullptr, c.read);
        EXPECT_EQ(file->LastErrorCode(), c.error);
        // The local read in the table hides nothing here: the content is compared with what the
        // fixture reads from the same path, or with an empty string where nothing may be opened.
        EXPECT_EQ(in ? in->ReadAll() : std::string(), c.read ? read(std::string("work/") + c.name) : "");
    }

    // A change of a file's current content reads only a file of the user's own.
    std::vector<std::string> planted = {"link.txt"};
    if (canGiveAway)
        planted.push_back("stranger.txt");
    // Reading is refused before the change is asked for, so the change is not called and no twin
    // is left. Otherwise the foreign content would be copied into a new file of the user's own.
    for (const auto& name : planted) {
        SCOPED_TRACE(name);
        const std::string target = path("work/" + name);
        bool read = false;
        const RewriteResult changed = rewriteFile(target, path("work/twin.txt"), [&](const std::string& current) {
            read = true;
            return current + "added\n";
        });
        EXPECT_EQ(changed.status, RewriteResult::Status::ReadFailed);
        EXPECT_FALSE(read);
        EXPECT_FALSE(fs::exists(path("work/twin.txt")));
    }
    // The link was not replaced by a regular file either.
    EXPECT_TRUE(fs::is_symlink(path("work/link.txt")));
    EXPECT_EQ(read("elsewhere/secret.txt"), "someone else's\n");
    EXPECT_EQ(read("work/stranger.txt"), "planted\n");
}

// An image is opened for sending only where no link lies on its way below
// the folder the user chose (anywhere, when none is named): a folder on the
// way that became a link would send another folder's file.
TEST_F(Files, AFileIsOpenedForSendingOnlyWithoutALinkOnItsWay)
{
    write("shoot/day/a.jpg", "real");
    write("other/day/a.jpg", "elsewhere");
    link(path("shoot/day/a.jpg"), "shoot/link.jpg");
    link(path("other/day"), "shoot/linked-day");
    link(path("shoot"), "chosen");
    // The chosen folder marks where the strict part begins: links in its own path are followed,
    // links below it are not. So chosen/day/a.jpg opens when "chosen" or "chosen/day" was picked,
    // though "chosen" is a link, and is refused when none was or when the one picked does not
    // contain the file.
    const struct {
        const char* name;
        std::string path;
        std::string chosen;
        const char* read;  // nullptr: nothing opened
    } cases[] = {
        {"no link on the way", path("shoot/day/a.jpg"), "", "real"},
        {"the file itself a link", path("shoot/link.jpg"), "", nullptr},
        {"a folder on the way a link", path("shoot/linked-day/a.jpg"), "", nullptr},
        {"the chosen folder a link", path("chosen/day/a.jpg"), path("chosen"), "real"},
        {"a link above the chosen folder", path("chosen/day/a.jpg"), path("chosen/day"), "real"},
        {"a link on the way, none chosen", path("chosen/day/a.jpg"), "", nullptr},
        {"a link below the chosen folder", path("chosen/linked-day/a.jpg"), path("chosen"), nullptr},
        {"a chosen folder that does not hold it", path("chosen/day/a.jpg"), path("other"), nullptr},
        {"a folder", path("shoot/day"), "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_shared<FolderItem>(c.path);
        file->setChosenFolder(c.chosen);
        const auto stream = file->OpenRegularFileNoFollow();
        EXPECT_EQ(stream ? stream->ReadAll() : std::string("<none>"), c.read ? c.read : "<none>");
        // The error code is set exactly when nothing was opened, so a caller can tell the cause
        // from it.
        EXPECT_EQ(file->LastErrorCode() != 0, c.read == nullptr);
    }

    // Where the kernel has no openat2, the same by a walk from folder to folder.
    const struct {
        std::string relative;
        const char* read;
    } walks[] = {
        {"shoot/day/a.jpg", "real"},
        {"shoot//day/./a.jpg", "real"},
        {"shoot/link.jpg", nullptr},
        {"shoot/linked-day/a.jpg", nullptr},
        {"chosen/day/a.jpg", nullptr},
        {"shoot/day", nullptr},
        {"shoot/none.jpg", nullptr},
    };
    // An O_PATH handle cannot be read from but is enough as the starting point for opening the
    // parts below it.
    const int root = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    for (const auto& w : walks) {
        SCOPED_TRACE(w.relative);
        const int fd = detail::openRegularByWalk(root, w.relative);
        std::string content;
        if (fd >= 0) {
            ASSERT_TRUE(detail::readToEnd(fd, content));
            ::close(fd);
        }
        EXPECT_EQ(fd >= 0 ? content : std::string("<none>"), w.read ? w.read : "<none>");
    }
    ::close(root);
}

TEST_F(Files, BinaryStreamsKeepEveryByte)
{
    // The length is given because the string holds a zero byte, where a C string would end. Line
    // ends and the 0x1A byte are in it to show that nothing is translated or taken for the end of
    // the file.
    const std::string bytes("\xFF\xD8\0\r\n\x1A tail", 10);
    auto file = item("image.jpg");
    auto out = file->CreateBinaryFile(0600);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->Write(bytes));
    EXPECT_TRUE(out->Flush());
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(file->Length(), bytes.size());

    auto in = file->OpenAsBinaryFile(false);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Length(), bytes.size());
    // Reading moves the position: three bytes put it at 3, ReadAll gives the other seven, and a
    // read at the end gives an empty string. The stream was opened without the right to write, so
    // Write fails.
    EXPECT_EQ(in->Read(3), bytes.substr(0, 3));
    EXPECT_EQ(in->Position(), 3u);
    EXPECT_EQ(in->ReadAll(), bytes.substr(3));
    EXPECT_TRUE(in->EndOfFile());
    EXPECT_EQ(in->Read(5), "");
    EXPECT_FALSE(in->Write("x"));
    ASSERT_TRUE(in->setPosition(0));
    EXPECT_EQ(in->Read(file->Length()), bytes);

    // Opening for editing keeps the content: one byte at position 1 is overwritten and the length
    // stays the same.
    auto edit = file->OpenAsBinaryFile(true);
    ASSERT_TRUE(edit->setPosition(1));
    EXPECT_TRUE(edit->Write("Z"));
    edit->Close();
    EXPECT_EQ(read("image.jpg"), std::string(bytes).replace(1, 1, "Z"));
    EXPECT_EQ(item("missing.jpg")->OpenAsBinaryFile(false), nullptr);
}

TEST_F(Files, ItemsFromPathsAndChildren)
{
    write("folder/file.txt", "x");
    link(path("folder"), "linked");

    EXPECT_EQ(folderItemFromPath(""), nullptr);
    EXPECT_EQ(folderItemFromPath("relative/file.txt"), nullptr);
    EXPECT_EQ(folderItemFromPath(path("missing/file.txt")), nullptr);
    // The explicit length of 8 keeps the zero byte inside the path. System calls would stop there
    // and act on /tmp/a, so such a path gives no item.
    EXPECT_EQ(folderItemFromPath(std::string("/tmp/a\0b", 8)), nullptr);

    // Doubled and trailing slashes are dropped, so one file has one spelling of its path. The file
    // itself need not exist, but its folder must.
    auto notYet = folderItemFromPath(path("folder//new.txt/"));
    ASSERT_TRUE(notYet);
    EXPECT_EQ(notYet->AbsolutePath(), path("folder/new.txt"));
    EXPECT_EQ(notYet->Name(), "new.txt");
    EXPECT_FALSE(notYet->Exists());
    EXPECT_EQ(notYet->Parent()->AbsolutePath(), path("folder"));
    // What GetSaveInfo gives can be kept and turned into the same item later.
    EXPECT_EQ(folderItemFromPath(notYet->GetSaveInfo())->AbsolutePath(), notYet->AbsolutePath());

    auto top = folderItemFromPath("/");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Name(), "");
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_EQ(top->Child("tmp")->AbsolutePath(), "/tmp");

    auto folder = item("folder");
    // Child takes a single name; anything that could lead elsewhere than directly into the folder
    // gives null.
    for (const char* name : {"", ".", "..", "a/b"})
        EXPECT_EQ(folder->Child(name), nullptr) << name;
    // A file and a missing folder have no children, but a link to a folder does, as "linked" shows
    // two lines below.
    EXPECT_EQ(folder->Child("file.txt")->Child("x"), nullptr);
    EXPECT_EQ(item("missing")->Child("x"), nullptr);
    EXPECT_EQ(item("linked")->Child("file.txt")->Length(), 1u);
    EXPECT_EQ(folder->Length(), 0u);
}

// What an item is asked about its kind and size, for every kind of path the
// image list can hold: links answer as links (their length is what they
// name), a FIFO is no folder and has no length, and an item is only made
// where its folder is there.
TEST_F(Files, LookUpsAnswerForEveryKindOfPath)
{
    write("folder/file.jpg", "12345");
    write("folder/two\nlines.jpg", "abc");
    link(path("folder/file.jpg"), "toFile");
    link(path("folder"), "toFolder");
    link(path("nowhere"), "dangling");
    link("loop", "loop");
    ASSERT_EQ(::mkfifo(path("folder/pipe.jpg").c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool item;  // folderItemFromPath gives one
        bool exists;
        bool directory;
        bool link;
        std::uint64_t length;
    };
    // A path whose last part is missing still gives an item; one whose folder is missing, is a
    // file, or is a link that leads to no folder does not. The loop link exists as a link, though
    // following it cannot end anywhere.
    const std::vector<Case> cases = {
        {path("folder/file.jpg"), true, true, false, false, 5},
        {path("folder"), true, true, true, false, 0},
        {path("folder/"), true, true, true, false, 0},
        {path("toFile"), true, true, false, true, 5},
        {path("toFolder"), true, true, false, true, 0},
        // A trailing slash names the link itself, as every other path does.
        {path("toFolder/"), true, true, false, true, 0},
        {path("toFolder/file.jpg"), true, true, false, false, 5},
        {path("dangling"), true, true, false, true, 0},
        {path("loop"), true, true, false, true, 0},
        {path("folder/missing.jpg"), true, false, false, false, 0},
        {path("folder/pipe.jpg"), true, true, false, false, 0},
        {path("folder/two\nlines.jpg"), true, true, false, false, 3},
        {path("folder/.."), true, true, true, false, 0},
        {"/", true, true, true, false, 0},
        {path("missing/file.jpg"), false, false, false, false, 0},
        {path("folder/file.jpg/x"), false, false, false, false, 0},
        {path("toFile/x"), false, false, false, false, 0},
        {path("dangling/x"), false, false, false, false, 0},
        {path("loop/x"), false, false, false, false, 0},
        {"relative.jpg", false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto item = folderItemFromPath(c.path);
        ASSERT_EQ(item != nullptr, c.item);
        // Made directly, an item takes any path, so the four questions can also be put to paths
        // for which folderItemFromPath gives none.
        const FolderItem asked(c.path);
        EXPECT_EQ(asked.Exists(), c.exists);
        EXPECT_EQ(asked.Directory(), c.directory);
        EXPECT_EQ(asked.IsLink(), c.link);
        EXPECT_EQ(asked.Length(), c.length);
        // One look answers all four alike, and with the item it makes.
        const FolderItem::Status expected{c.exists, c.directory, c.link, c.length};
        EXPECT_EQ(asked.CurrentStatus(), expected);
        // Filled with wrong answers first, to show that the call overwrites all four, and that it
        // resets them when it makes no item.
        FolderItem::Status looked{true, true, true, 99};
        const auto lookedItem = folderItemFromPath(c.path, looked);
        ASSERT_EQ(lookedItem != nullptr, c.item);
        if (lookedItem) {
            EXPECT_EQ(lookedItem->AbsolutePath(), item->AbsolutePath());
        }
        EXPECT_EQ(looked, c.item ? expected : FolderItem::Status{});
    }
}

TEST_F(Files, DatesAndTypes)
{
    // The parts of a date are taken in local time. The zone is fixed so that 1394010425 reads as
    // 09:07:05 on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    write("photo.JPG", "jpeg data");
    // 5 March 2014, 09:07:05 UTC
    const struct timespec times[2] = {{1394010425, 0}, {1394010425, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("photo.JPG").c_str(), times, 0), 0);
    auto photo = item("photo.JPG");

    const auto modified = photo->ModificationDate();
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->Day(), 5);
    EXPECT_EQ(modified->Month(), 3);
    EXPECT_EQ(modified->Year(), 2014);
    EXPECT_EQ(modified->Hour(), 9);
    EXPECT_EQ(modified->Minute(), 7);
    EXPECT_EQ(modified->Second(), 5);
    // The birth time where the file system keeps one (it stays "now" here),
    // else the modification time.
    const auto created = photo->CreationDate();
    ASSERT_TRUE(created);
    struct statx info {};
    // The mask tells whether the file system really gave a birth time; without that bit the field
    // means nothing.
    ASSERT_EQ(::statx(AT_FDCWD, path("photo.JPG").c_str(), 0, STATX_BTIME, &info), 0);
    EXPECT_EQ(created->UnixSeconds(), (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : 1394010425);
    EXPECT_FALSE(item("missing.jpg")->CreationDate());

    // Extensions are matched without regard to case and from the dot on, so a file named just
    // "jpg" has no type, and neither has "e." with nothing after its dot.
    FolderItem::registerFileType("jpeg", ".jpg;.jpeg");
    FolderItem::registerFileType("tiff", ".tif;.tiff");
    const struct {
        const char* name;
        const char* type;
    } types[] = {{"a.JPG", "jpeg"}, {"b.jpeg", "jpeg"}, {"c.Tiff", "tiff"}, {"d.png", ""}, {"jpg", ""}, {"e.", ""}};
    for (const auto& t : types)
        EXPECT_EQ(FolderItem(path(t.name)).Type(), t.type) << t.name;
    // The registered types are shared by all items, so clearing them also takes the type from an
    // item made earlier, and leaves none to later tests.
    FolderItem::clearFileTypes();
    EXPECT_EQ(photo->Type(), "");
}

TEST_F(Files, RewriteReplacesTheFileInOneStep)
{
    write("work/queue.txt", "old\n", 0644);
    // A twin left behind earlier must neither stop the rewrite nor leak into the new content.
    write("work/queue_temp.txt", "stale junk from a crash");
    const int oldFile = ::open(path("work/queue.txt").c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);

    const RewriteResult result = rewriteFile(path("work/queue.txt"), "new 1\nnew 2\n");
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(read("work/queue.txt"), "new 1\nnew 2\n");
    // The new file gets the mode asked for, 0600 by default, and not the 0644 of the file it
    // replaced.
    EXPECT_EQ(mode(path("work/queue.txt")), 0600);
    EXPECT_FALSE(fs::exists(path("work/queue_temp.txt")));

    // The old file was replaced by another, not rewritten in place: whoever
    // still reads it sees the old content whole.
    char buffer[16] = {};
    // The handle still leads to the replaced file, whose four bytes are "old" and the line end.
    EXPECT_EQ(::read(oldFile, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "old\n");
    ::close(oldFile);

    // The options name the twin and the mode. Empty content is a valid rewrite and leaves an empty
    // file, not a missing one.
    const RewriteResult named = rewriteFile(path("work/queue.txt"), "", {path("work/other_twin"), 0640});
    ASSERT_TRUE(named.ok()) << named.message;
    EXPECT_EQ(read("work/queue.txt"), "");
    EXPECT_EQ(mode(path("work/queue.txt")), 0640);

    // "_temp" goes before the extension. A dot in a folder's name is not one, and neither is the
    // leading dot of a hidden file, so in both cases "_temp" goes at the end.
    EXPECT_EQ(defaultTwinPath("/d/incompleteUploads.txt"), "/d/incompleteUploads_temp.txt");
    EXPECT_EQ(defaultTwinPath("/d.x/noext"), "/d.x/noext_temp");
    EXPECT_EQ(defaultTwinPath("/d/.hidden"), "/d/.hidden_temp");
}

// A rewrite keeps the file it replaces open until the rename is done; every
// such hold is let go afterwards, whether the rewrite succeeded or failed.
TEST_F(Files, EveryRewriteLetsGoOfTheFileItReplaced)
{
    // Counts this process's open files below the test folder. Linux lists a replaced file under
    // its old path with " (deleted)" added, so comparing only the start of the path catches held
    // files that no longer have a name.
    const auto heldUnderRoot = [this] {
        int held = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(entry.path(), ec).string().rfind(root_, 0) == 0)
                ++held;
        }
        return held;
    };
    const auto append = [](const std::string& current) { return current + "more\n"; };
    write("work/queue.txt", "first\n", 0600);
    // A folder at the twin's path makes the rewrites that name it fail, so the failure path is
    // covered as well.
    write("work/blocked_temp.txt/inside", "x");
    // Repeated so that even a hold that slips through only now and then shows up in the count.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(rewriteFile(path("work/queue.txt"), "whole\n").ok());
        ASSERT_TRUE(rewriteFile(path("work/queue.txt"), "", append).ok());
        ASSERT_FALSE(rewriteFile(path("work/queue.txt"), "whole\n", {path("work/blocked_temp.txt")}).ok());
        ASSERT_FALSE(rewriteFile(path("work/queue.txt"), path("work/blocked_temp.txt"), append).ok());
        RewriteQueue::submit(path("work/queue.txt"), "", 0600, append, {}, IfMissing::Fail, FolderSync::Later);
        RewriteQueue::submit(path("work/new.txt"), "", 0600, append, {}, IfMissing::Create, FolderSync::Now);
    }
    // In this order: the queued rewrites hand their old files over for closing, so waiting for the
    // closes first could miss those still to come.
    RewriteQueue::waitUntilWritten();
    detail::waitForBackgroundCloses();
    EXPECT_EQ(heldUnderRoot(), 0);
    // The last round writes "whole", then one synchronous and one queued append each add "more";
    // the failed rewrites add nothing.
    EXPECT_EQ(read("work/queue.txt"), "whole\nmore\nmore\n");
}

// A rewrite whose rename is made durable later leaves the twin's flush to
// the file system only where the file system orders a replacing rename after
// the new file's data; everywhere else a power cut could leave an empty file.
TEST(RenameOrder, OnlyExt4AsMountedByDefaultWritesAReplacingFilesDataBeforeTheRename)
{
    // Two things must hold: the type is exactly ext4, and no option switches the ordering off, as
    // noauto_da_alloc does at any place in the list. data=ordered is the default, so naming it
    // changes nothing, while the other data modes count as not ordering.
    const struct {
        const char* type;
        const char* options;
        bool orders;
    } cases[] = {
        {"ext4", "rw,discard,errors=remount-ro", true},
        {"ext4", "rw", true},
        {"ext4", "rw,data=ordered", true},
        {"ext4", "rw,auto_da_alloc", true},
        {"ext4", "rw,noauto_da_alloc", false},
        {"ext4", "noauto_da_alloc,rw", false},
        {"ext4", "rw,data=writeback", false},
        {"ext4", "rw,data=journal", false},
        {"ext3", "rw,data=ordered", false},
        {"xfs", "rw,attr2,inode64", false},
        {"btrfs", "rw,ssd,space_cache=v2", false},
        {"tmpfs", "rw", false},
        {"nfs4", "rw,vers=4.2", false},
        {"fuse.sshfs", "rw", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::ordersReplacingRename(c.type, c.options), c.orders) << c.type << " " << c.options;

    // Mounts that cannot be told are taken not to order.
    EXPECT_FALSE(detail::folderOrdersReplacingRename("/no/such/folder"));
    EXPECT_FALSE(detail::folderOrdersReplacingRename("/proc"));
    EXPECT_FALSE(detail::folderOrdersReplacingRename("/dev/shm"));
}

TEST_F(Files, QueuedRewritesKeepTheirOrderAndReportFromTheEventLoop)
{
    write("work/queue.txt", "A\nB\nC\n");
    // Makes a change that copies the content line by line and leaves out the lines equal to the
    // given one. It works on the content current when its turn comes, not on what was there at
    // submit.
    const auto without = [](std::string line) {
        return [line](const std::string& current) {
            std::string out;
            std::istringstream in(current);
            for (std::string l; std::getline(in, l);)
                if (l != line)
                    out += l + "\n";
            return out;
        };
    };
    std::vector<std::string> reported;
    // The callbacks write into a local vector, so the test has to pump the events until all four
    // have come before it ends.
    const auto note = [&reported](std::string what) {
        return [&reported, what](const RewriteResult& result) { reported.push_back(what + (result.ok() ? "" : " failed")); };
    };
    const std::string queue = path("work/queue.txt");
    const std::string twin = path("work/queue_temp.txt");
    RewriteQueue::submit(queue, twin, 0600, without("A"), note("A"));
    RewriteQueue::submit(path("work/missing.txt"), twin, 0600, without("x"), note("missing"));
    // With no file and no change this writes nothing; it still reports in its turn, so it tells
    // when everything queued before it is done.
    RewriteQueue::submit({}, {}, 0, nullptr, note("marker"));
    RewriteQueue::submit(queue, twin, 0600, without("C"), note("C"));
    EXPECT_TRUE(reported.empty()) << "reported inside submit";

    // A synchronous rewrite comes after everything queued before it.
    const RewriteResult appended =
        rewriteFile(queue, twin, [](const std::string& current) { return current + "D\n"; }, 0600);
    ASSERT_TRUE(appended.ok()) << appended.message;
    EXPECT_EQ(read("work/queue.txt"), "B\nD\n");
    // The files are written by now, but the reports wait until this thread runs its event loop.
    EXPECT_TRUE(reported.empty()) << "reported outside the event loop";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reported.size() < 4 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The failure of one rewrite, on the missing file, does not stop those behind it, and reports
    // keep the order of submission.
    EXPECT_EQ(reported, (std::vector<std::string>{"A", "missing failed", "marker", "C"}));
    EXPECT_FALSE(fs::exists(path("work/missing.txt")));
}

// A worker without an event loop hears of its rewrite on the writer's own
// thread, the moment it is written, while the interface thread runs no event.
TEST_F(Files, ARewriteCanAnswerOnTheWritersThreadWithoutTheEventLoop)
{
    write("work/queue.txt", "A\nB\n");
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> ok;
    std::thread::id answeredOn;
    RewriteQueue::submit(
        path("work/queue.txt"), path("work/queue_temp.txt"), 0600, [](const std::string&) { return std::string("B\n"); },
        [&](const RewriteResult& result) {
            // The callback runs on the writer's thread, so what it sets is guarded by the mutex
            // that the waiting test holds while it looks.
            std::lock_guard lock(mutex);
            ok = result.ok();
            answeredOn = std::this_thread::get_id();
            answered.notify_all();
        },
        IfMissing::Fail, FolderSync::Later, Delivery::Writer);
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so an answer that came before this line is not
    // missed. No events are processed here, so a report sent through the event loop would run into
    // the time limit.
    ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(10), [&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(read("work/queue.txt"), "B\n");
}

namespace {

// How many of a file's pages in the page cache are not on the disk yet
// (dirty or being written back); nothing when the kernel cannot tell.
std::optional<std::uint64_t> pagesNotOnDisk(const std::string& file)
{
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;  // to the end of the file
    } range;
    // The kernel fills this in by position, so the order and width of the fields must stay as they
    // are.
    struct Stat {
        std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
    } stat {};
    constexpr long kCachestat = 451;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // An older kernel does not know the call and answers with an error, which is passed on as
    // "cannot tell" and not as zero pages.
    const long done = ::syscall(kCachestat, fd, &range, &stat, 0);
    ::close(fd);
    if (done != 0)
        return std::nullopt;
    // A page being written back is no longer dirty but not yet on the disk either, so both are
    // counted.
    return stat.dirty + stat.writeback;
}

void flushToDisk(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
}

} // namespace

// A removal in place is heard of before it is on the disk; waiting for the
// writer waits until it is, as it waits for the renames whose folders are
// synced later. A power cut after that brings none of the lines back.
TEST_F(Files, ARemovalInPlaceIsOnTheDiskOnceTheWriterIsWaitedFor)
{
    write("work/queue.txt", "keep\nA\nB\nkeep too\n", 0600);
    const std::string queue = path("work/queue.txt");
    // Starts from a file that is wholly on the disk; otherwise pages left from the test's own
    // write would be counted later.
    flushToDisk(queue);
    // Older kernels cannot tell which pages are on the disk.
    const bool told = pagesNotOnDisk(queue).has_value();
    if (told) {
        ASSERT_EQ(*pagesNotOnDisk(queue), 0u);
    }
    // The first function says how to blank a line: from offset 0, with as many "#" as the line is
    // long. The length stays the same, so the file can be changed in place and nothing after the
    // line moves. The second tells lines already blanked.
    const auto lines = std::make_shared<const ErasableLines>(ErasableLines{
        [](std::string_view line) { return std::optional<LineErasure>(LineErasure{0, std::string(line.size(), '#')}); },
        [](std::string_view line) { return line.starts_with("#"); }});
    std::vector<std::string> reported;
    for (const char* line : {"A", "B"})
        RewriteQueue::submitRemoval(queue, path("work/queue_temp.txt"), 0600, line, lines,
                                    [&reported, line](const RewriteResult& result) {
                                        reported.push_back(line + std::string(result.ok() ? "" : " failed"));
                                    });
    // Waits for the writer without running the event loop, so the file and its pages are checked
    // before any report has come in.
    RewriteQueue::waitUntilWritten();
    // The lines "A" and "B" are overwritten where they stood, each with one "#", and the line
    // count stays at four.
    EXPECT_EQ(read("work/queue.txt"), "keep\n#\n#\nkeep too\n");
    if (told) {
        EXPECT_EQ(pagesNotOnDisk(queue), 0u) << "the change in place is still only in memory";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reported.size() < 2 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(reported, (std::vector<std::string>{"A", "B"}));
}

// Changes of one file that wait behind each other share a rewrite, and each
// still finds a missing file as it would alone: one that may not make it
// fails, one that may makes it, and what comes after finds it made.
TEST_F(Files, QueuedChangesOfAMissingFileFindItAsTheyWouldAlone)
{
    write("work/placeholder", "");
    const std::string file = path("work/made.txt");
    const std::string twin = path("work/made_temp.txt");
    const auto append = [](std::string line) {
        return [line](const std::string& current) { return current + line + "\n"; };
    };
    std::vector<std::string> reported;
    const auto note = [&reported](std::string what) {
        return [&reported, what](const RewriteResult& result) { reported.push_back(what + (result.ok() ? "" : " failed")); };
    };
    {
        // Keeps the writer from starting while the four changes are submitted, so that they really
        // wait behind each other. The hold ends with the block, and the work begins.
        testsupport::WriterHold hold(path("work"));
        RewriteQueue::submit(file, twin, 0600, append("not made"), note("needs it"));
        RewriteQueue::submit(file, twin, 0600, append("made"), note("makes it"), IfMissing::Create);
        RewriteQueue::submit(file, twin, 0600, append("after"), note("after"));
        RewriteQueue::submit(file, twin, 0600, append("again"), note("may make it"), IfMissing::Create);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reported.size() < 4 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The first change may not make the file and fails; the second makes it. The third may not
    // make it either but finds it there by then, and the fourth appends to it rather than starting
    // again from nothing.
    EXPECT_EQ(reported, (std::vector<std::string>{"needs it failed", "makes it", "after", "may make it"}));
    // The failed change leaves no trace: "not made" must not slip in through the shared rewrite.
    EXPECT_EQ(read("work/made.txt"), "made\nafter\nagain\n");
}

TEST_F(Files, FailedRewriteKeepsTheOldFile)
{
    using Status = RewriteResult::Status;
    // Each case puts one obstacle in the way and names the twin to use. In all of them the old
    // file has to come through unchanged.
    const struct {
        const char* name;
        Status status;
        std::function<void(Files&)> arrange;
        const char* twin;
    } cases[] = {
        {"twin is a folder", Status::TwinUnusable,
         [](Files& f) { f.write("work/queue_temp.txt/inside", "x"); }, "work/queue_temp.txt"},
        {"twin's folder is missing", Status::CreateFailed, [](Files&) {}, "gone/queue_temp.txt"},
        {"twin is the file itself", Status::TwinUnusable, [](Files&) {}, "work/queue.txt"},
        {"disk full while writing", Status::WriteFailed,
         [](Files&) {
             // Past the file-size limit write() fails with EFBIG, as on a full disk.
             std::signal(SIGXFSZ, SIG_IGN);
             // Only the soft limit is lowered, so it can be raised again. The 4096 bytes of
             // content run past 1024 in the middle of writing. SIGXFSZ is ignored because it would
             // otherwise end the process before write could report the error.
             const struct rlimit small = {1024, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         "work/queue_temp.txt"},
    };
    const std::string content(4096, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the case before set up, such as a folder at the twin's path.
        fs::remove_all(path("work"));
        write("work/queue.txt", "old line\n", 0600);
        c.arrange(*this);

        const RewriteResult result = rewriteFile(path("work/queue.txt"), content, {path(c.twin), 0600});

        // Lifted before the checks, so that the limit cannot touch any later writing by the test
        // process.
        const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.status, c.status);
        // The message has to name a path below the test folder, so that a reader can tell which
        // file was meant.
        EXPECT_NE(result.message.find(path("")), std::string::npos) << result.message;
        EXPECT_EQ(read("work/queue.txt"), "old line\n");
        // Where the twin was unusable, something stood there beforehand, a folder or the file
        // itself, and it must remain. In the other cases a twin that was begun has to be removed.
        if (c.status != Status::TwinUnusable) {
            EXPECT_FALSE(fs::exists(path(c.twin)));
        }
    }

    write("folderInPlace/inside", "x");
    // A regular file cannot be renamed over a folder, so this fails at the last step, when the
    // twin is already written; the folder keeps its content and the twin is removed.
    const RewriteResult replaced = rewriteFile(path("folderInPlace"), content);
    EXPECT_EQ(replaced.status, Status::ReplaceFailed);
    EXPECT_EQ(read("folderInPlace/inside"), "x");
    EXPECT_FALSE(fs::exists(path("folderInPlace_temp")));
}

// What stood in the way is named where a user can mend it: a full disk, a
// read-only one, a folder that may not be written; anything else is not.
TEST_F(Files, AFailedRewriteNamesTheCauseAUserCanMend)
{
    using Cause = RewriteResult::Cause;
    // A small mounted disk of its own can be filled or made read-only without touching the one the
    // tests run on.
    drive::SmallDisk disk(path("small"), 64 * 1024);
    ASSERT_TRUE(disk.ready()) << disk.error() << " (the test needs the right to mount)";
    const struct {
        const char* name;
        // Gives an empty string once the obstacle is in place, else the reason why it could not be
        // set up, which stops the test before the rewrite.
        std::function<std::string()> arrange;
        std::function<void()> undo;
        Cause cause;
    } cases[] = {
        {"a full disk", [&] { return disk.fill(); }, [&] { disk.makeRoom(); }, Cause::DiskFull},
        {"a read-only disk", [&] { return disk.setReadOnly(true); }, [&] { disk.setReadOnly(false); }, Cause::ReadOnly},
        {"a folder that may not be written",
         [&] {
             ::chmod(path("small").c_str(), 0500);
             // The owner of everything may write anywhere: the test steps down.
             if (::geteuid() == 0 && ::seteuid(65534) != 0)
                 return std::string("cannot step down from root");
             return std::string();
         },
         [&] {
             // Only the effective user was changed, so the real one still tells that the test runs
             // as root and lets it step back up. This comes before the chmod, for which the rights
             // are needed again.
             if (::getuid() == 0) {
                 EXPECT_EQ(::seteuid(0), 0);
             }
             ::chmod(path("small").c_str(), 0700);
         },
         Cause::NoPermission},
        {"a folder where the temporary file goes",
         [&] {
             fs::create_directories(path("small/queue_temp.txt"));
             return std::string();
         },
         [&] { fs::remove(path("small/queue_temp.txt")); }, Cause::Other},
    };
    write("small/queue.txt", "old line\n", 0600);
    const std::string content(2048, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.arrange(), "");
        const RewriteResult result = rewriteFile(path("small/queue.txt"), content);
        // Undone before the checks, since reading the old file back needs the rights the case took
        // away.
        c.undo();
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.cause, c.cause) << result.message;
        EXPECT_EQ(read("small/queue.txt"), "old line\n");
    }
    // With every obstacle gone the same rewrite succeeds, which shows that the failures came from
    // the obstacles and not from the disk or the content.
    EXPECT_TRUE(rewriteFile(path("small/queue.txt"), content).ok());
}

TEST_F(Files, RewriteAppliesTheChangeToTheCurrentContent)
{
    const std::string queue = path("work/incompleteUploads.txt");
    const std::string twin = path("work/incompleteUploads_temp.txt");
    auto appendLine = [](const std::string& line) {
        return [line](const std::string& current) { return current + line + "\n"; };
    };

    write("work/incompleteUploads.txt", "l1\r\nl2\r\n");
    std::string seen;
    // The change is handed the content with its line ends already turned into "\n", and the file
    // is written back that way: "l1\r\nl2\r\n" becomes three lines ending in "\n".
    ASSERT_TRUE(rewriteFile(queue, twin, [&](const std::string& current) {
                    seen = current;
                    return appendLine("l3")(current);
                }).ok());
    EXPECT_EQ(seen, "l1\nl2\n");
    // Stands for another program that adds a line between two rewrites. The next change has to
    // start from the file as it is now, or this line would be lost.
    write("work/incompleteUploads.txt", read("work/incompleteUploads.txt") + "added by another writer\n", 0600);
    ASSERT_TRUE(rewriteFile(queue, twin, appendLine("l4")).ok());
    EXPECT_EQ(read("work/incompleteUploads.txt"), "l1\nl2\nl3\nadded by another writer\nl4\n");
    EXPECT_EQ(mode(queue), 0600);

    bool called = false;
    // Without leave to make it, a missing file fails before the change is called, so a change with
    // side effects does not run for nothing.
    const RewriteResult missing = rewriteFile(path("work/none.txt"), "", [&](const std::string&) {
        called = true;
        return std::string("x");
    });
    EXPECT_EQ(missing.status, RewriteResult::Status::TargetMissing);
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(path("work/none.txt")));
    // Unless the change may make it: it starts from nothing.
    seen = "not called";
    const RewriteResult made = rewriteFile(path("work/none.txt"), path("work/none_temp.txt"), [&](const std::string& current) {
        seen = current;
        return appendLine("first")(current);
    }, 0600, IfMissing::Create);
    ASSERT_TRUE(made.ok()) << made.message;
    EXPECT_EQ(seen, "");
    EXPECT_EQ(read("work/none.txt"), "first\n");
    EXPECT_EQ(mode(path("work/none.txt")), 0600);
    EXPECT_FALSE(fs::exists(path("work/none_temp.txt")));

    // A folder now takes the twin's place, so the rewrite fails and the content stays as the last
    // successful one left it.
    write("work/incompleteUploads_temp.txt/blocker", "x");
    EXPECT_FALSE(rewriteFile(queue, twin, appendLine("lost")).ok());
    EXPECT_EQ(read("work/incompleteUploads.txt"), "l1\nl2\nl3\nadded by another writer\nl4\n");
}

TEST_F(Files, StandardFoldersFollowTheSeams)
{
    write("home/Documents/x", "");
    write("elsewhere/Desk/x", "");
    write("app/Resources/folder.png", "");
    link(path("elsewhere/Desk"), "home/Desktop");

    // The seams stand in for the system's own folders, so the test does not depend on the home
    // folder of whoever runs it.
    Seams::instance().documentsFolder = path("home/Documents");
    Seams::instance().desktopFolder = path("home/Desktop");
    Seams::instance().resourcesFolder = path("app/Resources");
    EXPECT_EQ(StandardFolder::Documents()->AbsolutePath(), path("home/Documents"));
    // A linked special folder is the folder it names, so that it reads as a folder.
    EXPECT_EQ(StandardFolder::Desktop()->AbsolutePath(), path("elsewhere/Desk"));
    EXPECT_TRUE(StandardFolder::Desktop()->Directory());
    EXPECT_TRUE(StandardFolder::Resources()->Child("folder.png")->Exists());

    // A folder that is set but missing still gives an item, which answers that it does not exist.
    // An empty setting gives none, so callers have to be ready for null.
    Seams::instance().documentsFolder = path("home/NoSuchFolder");
    ASSERT_TRUE(StandardFolder::Documents());
    EXPECT_FALSE(StandardFolder::Documents()->Exists());
    Seams::instance().documentsFolder = "";
    EXPECT_EQ(StandardFolder::Documents(), nullptr);

    // With the seams cleared the folder comes from the system again. Only the last part of the
    // path is compared with what Qt reports.
    Seams::reset();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(StandardFolder::Documents());
    EXPECT_EQ(StandardFolder::Documents()->Name(), fs::path(documents.toStdString()).filename().string());
}
