// Every web request answers in the plain-text form the uploader reads.

#include "StandinTestSupport.h"

#include "standin/RequestPaths.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace standin;
using namespace standin::test;

namespace {

// Each test gets its own seeded server and a plain HTTP client, so events, names and used space
// from one test never reach another.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before the client is made from it; if it does not start,
        // googletest skips the test body.
        ASSERT_TRUE(server.start().ok);
        client = std::make_unique<httplib::Client>(plainClient(server));
    }

    std::string get(const std::string& target) { return ask(*client, target); }

    StandinServer server{seededOptions()};
    std::unique_ptr<httplib::Client> client;
};

// Adds the question mark only when there is a query. The query goes in as given, so callers encode
// it themselves: %20 for a blank, %26 for an ampersand inside a value.
std::string path(std::string_view p, const std::string& query = {})
{
    return std::string(p) + (query.empty() ? "" : "?" + query);
}

} // namespace

TEST_F(WebTest, RepliesHaveTheFormsTheUploaderReads)
{
    // Exact is for replies known in full, Contains for messages where only a key word counts,
    // Number for ids the server picks itself.
    enum class Match { Exact, Contains, Number };
    struct Case {
        std::string target;
        Match match;
        std::string expected;
    };
    const std::string ajax(paths::kPhotographerAjax);
    // The requests run in this order against one server, and the creating ones change it. The
    // lists of events, collections and categories therefore come first; after "Gala" is created,
    // the exact event list would no longer hold. The login cases show that blanks and letter case
    // of the user name are ignored but the password must match, and that an expired account is
    // told so only with the right password. For space, 60 MB are left: 60 still fits, while 60.25
    // gets the remaining "60" as its reply.
    const std::vector<Case> cases = {
        {ajax + "?flag=login_check&login_username=AB12C&login_password=s3cret%20pass", Match::Exact, "1"},
        {ajax + "?flag=login_check&login_username=%20ab12c%20&login_password=s3cret%20pass", Match::Exact, "1"},
        {ajax + "?flag=login_check&login_username=AB12C&login_password=s3cret", Match::Exact, "Please enter correct usename and password"},
        {ajax + "?flag=login_check&login_username=NOBODY&login_password=s3cret%20pass", Match::Exact, "Please enter correct usename and password"},
        {ajax + "?flag=login_check&login_username=EXP1&login_password=old", Match::Contains, "expire"},
        {ajax + "?flag=login_check&login_username=EXP1&login_password=new", Match::Exact, "Please enter correct usename and password"},
        {ajax + "?flag=check_data_usage&upload_size=12.5&pg_id=AB12C", Match::Exact, "true"},
        {ajax + "?flag=check_data_usage&upload_size=60&pg_id=AB12C", Match::Exact, "true"},
        {ajax + "?flag=check_data_usage&upload_size=60.25&pg_id=AB12C", Match::Exact, "60"},
        {ajax + "?flag=check_data_usage&upload_size=abc&pg_id=AB12C", Match::Contains, "Error"},
        {ajax + "?flag=check_data_usage&upload_size=1&pg_id=NOBODY", Match::Contains, "Error"},
        {ajax + "?flag=something_else", Match::Contains, "Error"},
        {path(paths::kGetEvents, "acct_no=AB12C"), Match::Exact, "501<sep>A & B<sp>502<sep>C"},
        {path(paths::kGetEvents, "acct_no=NOBODY"), Match::Contains, "Error"},
        {path(paths::kGetColGroups, "event_id=501"), Match::Exact, "601<sep>Ceremony<sp>602<sep>Party"},
        {path(paths::kGetColGroups, "event_id=502"), Match::Exact, ""},
        {path(paths::kGetColGroups, "event_id=999"), Match::Contains, "Error"},
        {path(paths::kGetCatGroups, "event_id=501"), Match::Exact, "701<sep>Portraits"},
        {path(paths::kGetEventName, "eventId=501"), Match::Exact, "A & B-501"},
        {path(paths::kGetEventName, "eventId=999"), Match::Exact, "Error-Event no longer exists-999"},
        {path(paths::kGetColName, "colId=601"), Match::Exact, "Ceremony-601-A & B-501"},
        {path(paths::kGetColName, "colId=999"), Match::Exact, "Error-Collection no longer exists-999"},
        {path(paths::kGetCatName, "colId=701"), Match::Exact, "Portraits-701-A & B-501"},
        {path(paths::kGetCatName, "colId=601"), Match::Exact, "Error-Category no longer exists-601"},
        {path(paths::kForgotPassword, "forgotEmail=Ann%40Example.com"), Match::Exact, "1"},
        {path(paths::kForgotPassword, "forgotEmail=nobody%40example.com"), Match::Contains, "Error"},
        {path(paths::kVersionCheck, "check_version=1.00"), Match::Exact, "2"},
        {path(paths::kVersionCheck, "check_version=1.03"), Match::Exact, "1"},
        {path(paths::kVersionCheck, "check_version=1.05"), Match::Exact, "0"},
        {path(paths::kVersionCheck, "check_version=2.13"), Match::Exact, "0"},
        {path(paths::kCreateNewEventDashboard, "account=AB12C&event_name=Gala&tempCol=0"), Match::Number, ""},
        {path(paths::kCreateNewEventDashboard, "account=NOBODY&event_name=Gala&tempCol=0"), Match::Contains, "Error"},
        {path(paths::kCreateNewEventDashboard, "account=AB12C&event_name=%20&tempCol=0"), Match::Contains, "Error"},
        {path(paths::kCreateNewEvent, "account=AB12C&event_name=Inline"), Match::Number, ""},
        {path(paths::kCreateNewCol, "col_name=Dinner&event_id=501"), Match::Number, ""},
        {path(paths::kCreateNewCol, "col_name=All%20Images&event_id=501"), Match::Contains, "Error"},
        {path(paths::kCreateNewCol, "col_name=favourites&event_id=501"), Match::Contains, "Error"},
        {path(paths::kCreateNewCol, "col_name=Dinner&event_id=999"), Match::Contains, "Error"},
        {path(paths::kCreateNewCat, "col_name=Rings&event_id=501"), Match::Number, ""},
        {path(paths::kCreateNewCat, "col_name=Rings&event_id=0"), Match::Contains, "Error"},
        {path(paths::kNewUpload, "acctNo=AB12C&eventId=501&filesize=1&filename=a.jpg&newName=none"), Match::Contains, "UNSUCCESSFUL"},
        {"/gallery/event_handler/no_such_request", Match::Contains, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string reply = get(c.target);
        switch (c.match) {
        case Match::Exact:
            EXPECT_EQ(reply, c.expected);
            break;
        case Match::Contains:
            EXPECT_NE(reply.find(c.expected), std::string::npos) << reply;
            break;
        case Match::Number:
            // regex_match needs the whole reply to fit, so an id with text around it fails, and so
            // do "0" and leading zeros.
            EXPECT_TRUE(std::regex_match(reply, std::regex("[1-9][0-9]*"))) << reply;
            break;
        }
    }
    // Two reminders were asked for, but only the address that belongs to an account leaves a
    // record, in its decoded form.
    EXPECT_EQ(server.model().remindersSent(), std::vector<std::string>{"Ann@Example.com"});
}

TEST_F(WebTest, CreatedRecordsAreListedAndLookedUpWithTheirDecodedNames)
{
    // Each query value arrives percent-encoded once; "+" is a plus, not a blank.
    const std::string eventId = get(path(paths::kCreateNewEventDashboard, "account=ab12c&event_name=Q%26A%20%2B%20more&tempCol=1"));
    // Stops the test when the reply is an error text, since std::stoi below would throw on it.
    ASSERT_TRUE(std::regex_match(eventId, std::regex("[0-9]+"))) << eventId;
    // The new event comes after the seeded ones and belongs to the account, though it was created
    // with the account name in lower case.
    EXPECT_EQ(get(path(paths::kGetEvents, "acct_no=AB12C")), "501<sep>A & B<sp>502<sep>C<sp>" + eventId + "<sep>Q&A + more");
    const auto event = server.model().findEvent(std::stoi(eventId));
    ASSERT_TRUE(event);
    // Follows from tempCol=1 in the request above.
    EXPECT_TRUE(event->temporary);

    const std::string colId = get(path(paths::kCreateNewCol, "col_name=Day%201&event_id=" + eventId));
    const std::string catId = get(path(paths::kCreateNewCat, "col_name=Stage%20%2F%20Hall&event_id=" + eventId));
    // The new event lists just the one collection and, below, just the one category, so neither
    // kind shows up in the other's list.
    EXPECT_EQ(get(path(paths::kGetColGroups, "event_id=" + eventId)), colId + "<sep>Day 1");
    EXPECT_EQ(get(path(paths::kGetCatGroups, "event_id=" + eventId)), catId + "<sep>Stage / Hall");
    // The reply joins name, id, event name and event id with dashes. Names can hold dashes
    // themselves, so the ids are what tells records apart.
    EXPECT_EQ(get(path(paths::kGetColName, "colId=" + colId)), "Day 1-" + colId + "-Q&A + more-" + eventId);
    EXPECT_EQ(get(path(paths::kGetCatName, "colId=" + catId)), "Stage / Hall-" + catId + "-Q&A + more-" + eventId);

    // Ids are unique across events, collections and categories.
    const std::set<std::string> ids = {eventId, colId, catId};
    // A set drops repeats, so a shared id would leave fewer than three.
    EXPECT_EQ(ids.size(), 3u);

    server.model().removeEvent(std::stoi(eventId));
    EXPECT_EQ(get(path(paths::kGetEventName, "eventId=" + eventId)), "Error-Event no longer exists-" + eventId);
    // The collection was never removed by itself: it goes with its event.
    EXPECT_EQ(get(path(paths::kGetColName, "colId=" + colId)), "Error-Collection no longer exists-" + colId);
}

TEST_F(WebTest, UniqueNamesAreDistinctSafeAndRecorded)
{
    std::set<std::string> names;
    for (int i = 0; i < 60; ++i) {
        const std::string name = get(std::string(paths::kGetUniqueFileName));
        // These names go into queries and object keys without encoding, so characters such as '/',
        // '&' or a blank would break both.
        EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z0-9_.-]+"))) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 60u);
    // The server is new to this test, so the count matches the 60 requests exactly: each one is
    // recorded, and registration can later tell an issued name from a made-up one.
    EXPECT_EQ(server.model().issuedNames().size(), 60u);
}

TEST_F(WebTest, SpaceGoesDownAsUploadsRegisterAndExpiryIsAnError)
{
    // The account has room for 100 MB, so 99.5 in use leaves 0.5. An upload of 1 does not fit, and
    // the reply is the space left instead of "true".
    server.model().setUsedSpace("AB12C", 99.5);
    EXPECT_EQ(get(std::string(paths::kPhotographerAjax) + "?flag=check_data_usage&upload_size=1&pg_id=AB12C"), "0.5");
    server.model().setExpired("AB12C", true);
    // An upload of 0.1 would still fit into the 0.5 left, so the error can only come from the
    // expiry.
    EXPECT_NE(get(std::string(paths::kPhotographerAjax) + "?flag=check_data_usage&upload_size=0.1&pg_id=AB12C").find("Error"),
              std::string::npos);
    EXPECT_NE(get(std::string(paths::kPhotographerAjax) + "?flag=login_check&login_username=AB12C&login_password=s3cret%20pass")
                  .find("expire"),
              std::string::npos);
}
