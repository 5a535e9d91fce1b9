// The service requests of the image transfer, exactly as they go out: the
// unique-name request, the registration with its assignment rules, and the
// older single-request upload.

#include "framework/FolderItem.h"
#include "framework/Random.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "jobs/CCFTPUpload.h"
#include "common/OpenWindows.h"
#include "support/JobsCaptureServer.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <ctime>
#include <utility>

using testsupport::JobsCaptureServer;
using testsupport::JobsFixture;

namespace {

constexpr const char* kNewUpload = "/gallery/event_handler/newupload";

struct RegistrationCase {
    const char* rule;
    bool favourites;
    bool catsFromFolders;
    std::int32_t collection;
    std::int32_t category;
    // An empty string differs from nullptr: the request is still expected, only without an
    // assignment.
    const char* assignment;  // nullptr: nothing is sent
};

} // namespace

// The web endpoint is a recorder here; it answers every request with a
// text that is neither a policy nor a success.
class TransferRequests : public JobsFixture {
protected:
    void SetUp() override
    {
        JobsFixture::SetUp();
        ::setenv("PLINTHWAY_WEB_URL", web.url().c_str(), 1);
        // Settings are read again once the variable is set, so that jobs made by the tests can
        // find the recorder.
        framework::Settings::reload();
    }

    JobsCaptureServer web{200, "x7"};
};

TEST_F(TransferRequests, RegistrationCarriesTheQueryInOrderWithTheFirstAssignmentRule)
{
    // Several rows share the ids 12 and 34, so the flags alone decide the result. Favourites and
    // categories from folders both drop collection 12 but keep category 34; with neither flag,
    // both ids are sent. Ids of 0 and 0 still register the image, while -1 and 0 send nothing.
    const RegistrationCase cases[] = {
        {"favourites", true, false, 12, 0, "&isFav=1"},
        {"favourites with a category", true, true, 12, 34, "&isFav=1&assign_group=34"},
        {"categories from folders", false, true, 12, 34, "&assign_group=34"},
        {"collection and category", false, false, 12, 34, "&assign_collection=12&assign_group=34"},
        {"all images", false, false, 0, 0, ""},
        {"category only", false, false, 0, 34, "&assign_group=34"},
        {"collection only", false, false, 12, 0, "&assign_collection=12"},
        {"no rule", false, false, -1, 0, nullptr},
    };
    const auto job = listJob(images(1));
    ASSERT_TRUE(job);
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // This flag is read from the job, while the favourites flag and the ids are passed as
        // arguments, so it is set afresh for each row.
        job->buildCatsFromFolders = c.catsFromFolders;
        // The date and file name arrive already percent-encoded and must come out unchanged: %2F
        // may not turn into %252F.
        job->UpdateTheDataBase(c.favourites, "AB12C", "512", "3%2F5%2F2012%209%3A5%3A7", c.collection, c.category,
                               "1048576", "IMG%201.jpg", "x7", 1);
        if (!c.assignment) {
            // There is no event to wait for when nothing should be sent, so the loop runs for a
            // fixed time in which a stray request could still arrive.
            testsupport::pumpFor(std::chrono::milliseconds(100));
            EXPECT_EQ(web.requestsFor(kNewUpload).size(), sent);
            continue;
        }
        // Waiting for each request before the next call keeps them in step, so back() belongs to
        // the current row.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return web.requestsFor(kNewUpload).size() == sent + 1; }));
        const auto request = web.requestsFor(kNewUpload).back();
        ++sent;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, std::string(kNewUpload)
                                      + "?add_file_size=1&renameRequired=0&uploadSource=desktopMac&acctNo=AB12C"
                                        "&eventId=512&fileOrgDate=3%2F5%2F2012%209%3A5%3A7"
                                      + c.assignment + "&filesize=1048576&filename=IMG%201.jpg&newName=x7");
        EXPECT_EQ(request.body, "");
    }
}

TEST_F(TransferRequests, RegistrationEncodesWhatIsNotEncodedYetAndOnlyOnAChannel)
{
    const auto job = listJob(images(1));
    ASSERT_TRUE(job);
    // The two calls differ only in the channel, 3 and then 2, and one request is expected from the
    // pair. The account still needs encoding, so "ab&c d" becomes ab%26c%20d, while a%26b.jpg is
    // left as it is.
    job->UpdateTheDataBase(false, "ab&c d", "512", "d%2F1", 0, 0, "10", "a%26b.jpg", "x7", 3);
    job->UpdateTheDataBase(false, "ab&c d", "512", "d%2F1", 0, 0, "10", "a%26b.jpg", "x7", 2);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !web.requestsFor(kNewUpload).empty(); }));
    // The wait above ends at the first request; this extra time lets a second one show up before
    // the count is checked.
    testsupport::pumpFor(std::chrono::milliseconds(50));
    ASSERT_EQ(web.requestsFor(kNewUpload).size(), 1u);
    EXPECT_EQ(web.requestsFor(kNewUpload)[0].target,
              std::string(kNewUpload)
                  + "?add_file_size=1&renameRequired=0&uploadSource=desktopMac&acctNo=ab%26c%20d&eventId=512"
                    "&fileOrgDate=d%2F1&filesize=10&filename=a%26b.jpg&newName=x7");
}

TEST_F(TransferRequests, NoRegistrationGoesOutWithoutAnUploadsWindow)
{
    const auto job = listJob(images(1));
    ASSERT_TRUE(job);
    // The window pointer is global, so it is only borrowed here and put back before the test ends.
    // All three channels are tried while it is null.
    const auto uploads = std::exchange(activeFTPUploadWindow, nullptr);
    for (std::int32_t channel : {0, 1, 2})
        job->UpdateTheDataBase(false, "AB12C", "512", "d%2F1", 0, 0, "10", "a.jpg", "x7", channel);
    testsupport::pumpFor(std::chrono::milliseconds(100));
    activeFTPUploadWindow = uploads;
    EXPECT_TRUE(web.requestsFor(kNewUpload).empty());
}

TEST_F(TransferRequests, UniqueNameRequestIsThePathAloneOnEachChannel)
{
    // startJob is used in place of listJob because the requests must come from the running job;
    // three images give one request per channel.
    const auto job = startJob(images(3));
    ASSERT_TRUE(job);
    const std::string path = "/gallery/event_handler/getUniqueFileName";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return web.requestsFor(path).size() == 3; }));
    for (const auto& request : web.requestsFor(path)) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, path);
        EXPECT_EQ(request.body, "");
        EXPECT_EQ(request.contentType, "");
    }
}

TEST_F(TransferRequests, OlderSingleRequestUploadPostsItsOwnForm)
{
    const auto file = image("a.tif", 0);
    // Six bytes including a NUL and a line break, so the Content-Length of 6 and the body check
    // show that the data is sent whole.
    writeFile(file->AbsolutePath(), std::string("II*\0\r\n", 6));
    const auto job = listJob({file}, {.collectionId = 12, .catId = 7});
    ASSERT_TRUE(job);
    const std::string script = web.url() + "/uploadhr.php";
    job->imageData1(file, script, false, 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return web.requestsFor("/uploadhr.php").size() == 1; }));
    const auto request = web.requestsFor("/uploadhr.php")[0];
    const auto created = file->CreationDate();
    ASSERT_TRUE(created);
    // The date comes from the file itself, as day, month and year without leading zeros. For
    // example, 5 March 2012 at 09:05:07 gives 5%2F3%2F2012%209%3A5%3A7.
    const std::string date = std::to_string(created->Day()) + "%2F" + std::to_string(created->Month()) + "%2F"
                             + std::to_string(created->Year()) + "%20" + std::to_string(created->Hour()) + "%3A"
                             + std::to_string(created->Minute()) + "%3A" + std::to_string(created->Second());
    // The job holds collection 12 and category 7, and only the category is sent. The account
    // appears in lower case here.
    EXPECT_EQ(request.target, "/uploadhr.php?event_id=512&pg_id=ab12c&creation_date=" + date + "&assign_group=7");
    EXPECT_EQ(request.contentType, "multipart/form-data, boundary=--------0xKhTmLbOuNdArY");
    const std::string b = "--------0xKhTmLbOuNdArY";
    // Both parts are named spread[image]: the first holds the file name as plain text, the second
    // the file's bytes.
    EXPECT_EQ(request.body, "--" + b + "\r\nContent-Disposition: form-data; name=\"spread[image]\"\r\n\r\na.tif\r\n--" + b
                                + "\r\nContent-Disposition: form-data; name=\"spread[image]\"; filename=\"a.tif\"\r\n"
                                  "Content-Type: image/jpeg\r\nContent-Length: 6\r\n"
                                  "Content-Transfer-Encoding: binary\r\n\r\n"
                                + std::string("II*\0\r\n", 6) + "\r\n--" + b + "--\r\n\r\n");

    // The first rule that applies picks the one assignment; ids no rule
    // covers send nothing.
    struct Case {
        const char* rule;
        bool favourites, collectionsFromFolders, categoriesFromFolders;
        std::int32_t collection, category;
        const char* assignment;  // after the date; nullptr: nothing is sent
    };
    // The first four rows keep ids 12 and 7 and each switches off the flag that won the row
    // before, which shows the order of the rules. Unlike the registration, favourites here send no
    // category, and two valid ids still give one assignment.
    const Case cases[] = {
        {"favourites", true, true, true, 12, 7, "&isFav=1"},
        {"collections from folders", false, true, true, 12, 7, "&assign_collection=12"},
        {"categories from folders", false, false, true, 12, 7, "&assign_group=7"},
        {"a category", false, false, false, 12, 7, "&assign_group=7"},
        {"a collection without a category", false, false, false, 12, 0, "&assign_collection=12"},
        {"both ids 0", false, false, false, 0, 0, ""},
        {"no rule", false, false, false, -1, 0, nullptr},
    };
    // Counting starts at 1 because the imageData1 upload above is already recorded under the same
    // path.
    std::size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Every input to the rules is a field of the job, so all five are overwritten on each pass
        // and nothing carries over from the row before.
        job->favSelected = c.favourites;
        job->buildCollectionFromFolders = c.collectionsFromFolders;
        job->buildCatsFromFolders = c.categoriesFromFolders;
        job->collectionId = c.collection;
        job->catId = c.category;
        job->imageData2(file, script, false, 0);
        if (!c.assignment) {
            testsupport::pumpFor(std::chrono::milliseconds(100));
            EXPECT_EQ(web.requestsFor("/uploadhr.php").size(), sent);
            continue;
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return web.requestsFor("/uploadhr.php").size() == sent + 1; }));
        ++sent;
        EXPECT_EQ(web.requestsFor("/uploadhr.php").back().target,
                  "/uploadhr.php?event_id=512&pg_id=ab12c&creation_date=" + date + c.assignment);
    }
}

TEST(TransferAlbumId, LettersForTheDateThenTheTimeAndFourRandomDigits)
{
    struct Case {
        int year, month, day, hour, minute, second;
        int random;
        const char* expected;
    };
    // Letters count from A = 1 to Z = 26, then a = 27 to z = 52, with the year taken from 2000. So
    // 2014-07-23 gives N, G, W, followed by 100509 for the time and 1000 for the random part. The
    // last row reaches z with 2052 and uses e for day 31.
    const Case cases[] = {
        {2014, 7, 23, 10, 5, 9, 1000, "NGW1005091000"},
        {2001, 1, 1, 0, 0, 0, 4321, "AAA0000004321"},
        {2052, 12, 31, 23, 59, 59, 9999, "zLe2359599999"},
    };
    for (const auto& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // A value of -1 lets mktime work out daylight saving itself. As it reads the fields as
        // local time, the expected hours hold in whatever time zone the test runs.
        local.tm_isdst = -1;
        framework::Seams::instance().unixTimeSeconds = static_cast<std::int64_t>(std::mktime(&local));
        // The hook fixes the random number and also checks the requested range, whose bounds
        // guarantee four digits without padding.
        framework::Random::setInRangeHook([&c](int low, int high) {
            EXPECT_EQ(low, 1000);
            EXPECT_EQ(high, 9999);
            return c.random;
        });
        CCFTPUpload job;
        EXPECT_EQ(job.generateUniqueAlbumID(), c.expected);
    }
    // The hook and the clock outlive this test unless cleared, and the hook still refers to a row
    // variable that ended with the loop.
    framework::Random::setInRangeHook({});
    framework::Seams::reset();
}
