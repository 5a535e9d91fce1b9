// The listeners themselves: TLS that a client trusts through the CA file, the
// request log, fault injection (queued and drawn by odds), the control
// listener, the installer download and the site pages.

#include "StandinTestSupport.h"

#include "standin/InstallerArchive.h"
#include "standin/RequestPaths.h"
#include "standin/SeedFile.h"
#include "standin/StandinControl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace standin;
using namespace standin::test;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The space in the seed's password travels as %20 in the query.
const std::string kLogin = std::string(paths::kPhotographerAjax) + "?flag=login_check&login_username=AB12C&login_password=s3cret%20pass";
const std::string kEvents = std::string(paths::kGetEvents) + "?acct_no=AB12C";

// Each test gets its own server, started from the same seed, so the counts of events and log
// entries below begin afresh.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start().ok); }

    StandinServer server{seededOptions()};
};

// Everything a plain connection receives for one request, up to the peer's
// close (or a read time-out of `patience`).
std::string rawExchange(int port, const std::string& target, std::chrono::milliseconds patience = 20s)
{
    // A bare socket shows the exact bytes sent, including a reply cut short, which an HTTP client
    // would report only as an error. The result is also empty when the connect or the send fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // Split into whole seconds and microseconds: 300 ms becomes 0 s and 300000 us. The limit
    // applies to each recv, not to the exchange as a whole.
    timeval timeout{static_cast<time_t>(patience.count() / 1000), static_cast<suseconds_t>(patience.count() % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Asking for the connection to be closed lets the read loop end with the reply; on a
        // kept-alive connection it would sit until the time-out.
        const std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the whole test process.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            // Zero means the peer closed, a negative value a time-out or an error; both end the
            // loop and keep what has come so far.
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

} // namespace

// The same login must succeed under both names, which shows that the certificate covers the
// address as well as localhost.
TEST_F(ServerTest, TlsIsTrustedThroughTheCaFileAloneForBothHostNames)
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto client = tlsClient(server, host);
        EXPECT_EQ(ask(*client, kLogin), "1");
    }

    // Only the system's trust store: the private CA is not in it.
    httplib::SSLClient stranger("127.0.0.1", server.tlsPort());
    // Verification is on but no CA file is given, so the handshake fails and Post returns no
    // response at all.
    stranger.enable_server_certificate_verification(true);
    stranger.set_connection_timeout(10s);
    const auto refused = stranger.Post(kLogin.c_str(), "", "text/plain");
    EXPECT_FALSE(refused);

    auto plain = plainClient(server);
    EXPECT_EQ(ask(plain, kLogin), "1");
    EXPECT_EQ(server.webUrl(), "https://127.0.0.1:" + std::to_string(server.tlsPort()));
    EXPECT_EQ(server.plainUrl(), "http://127.0.0.1:" + std::to_string(server.plainPort()));
}

// Sends a login, a signature request and an upload, then reads the log in that order. Between them
// they carry a password, a policy and a signature, as query values and as form fields.
TEST_F(ServerTest, RequestLogKeepsRequestsButNoSecrets)
{
    auto client = tlsClient(server);
    ASSERT_EQ(ask(*client, kLogin), "1");
    const auto [policy, signature] = splitSignatureReply(ask(*client, std::string(paths::kGetSignature)));
    const UploadForm form = UploadForm::uploaders("AB12C/event_501/x.jpg", policy, signature, server.accessKeyId(), "JPEGDATA");
    ASSERT_TRUE(client->Post("/", form.body(), UploadForm::contentType().c_str()));

    const auto entries = server.requestLog().entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, paths::kPhotographerAjax);
    EXPECT_EQ(entries[0].listener, "tls");
    EXPECT_EQ(entries[0].status, 200);
    // Only the value is replaced: the name of the parameter and its place in the query stay
    // readable.
    EXPECT_EQ(entries[0].query, (NamedValues{{"flag", "login_check"}, {"login_username", "AB12C"}, {"login_password", "[redacted]"}}));
    EXPECT_EQ(entries[2].path, "/");
    // The size logged is that of the whole multipart body, delimiters and part headers included,
    // not the eight bytes of the file.
    EXPECT_EQ(entries[2].bodySize, form.body().size());
    // Eight text fields and the file part, which is logged by its size alone.
    ASSERT_EQ(entries[2].form.size(), 9u);
    EXPECT_EQ(entries[2].form[2], (std::pair<std::string, std::string>{"signature", "[redacted]"}));
    EXPECT_EQ(entries[2].form[3], (std::pair<std::string, std::string>{"policy", "[redacted]"}));
    EXPECT_EQ(entries[2].form[8], (std::pair<std::string, std::string>{"file", "8 bytes"}));

    // Looks through every logged query, header and form value, so a secret repeated in another
    // place is found too. The password is searched by its part before the space, which reads the
    // same whether or not %20 was decoded.
    for (const auto& e : entries) {
        for (const auto* values : {&e.query, &e.headers, &e.form}) {
            for (const auto& [name, value] : *values) {
                EXPECT_EQ(value.find("s3cret"), std::string::npos) << name;
                EXPECT_EQ(value.find(policy), std::string::npos) << name;
                EXPECT_EQ(value.find(signature), std::string::npos) << name;
            }
        }
    }
}

TEST_F(ServerTest, StatusFaultsAnswerInsteadOfTheServiceForTheNextRequestsOfTheirPath)
{
    const std::string create = std::string(paths::kCreateNewEvent) + "?account=AB12C&event_name=Late";
    // The count of 2 covers the next two requests for this path. The logins sent between them must
    // not use it up.
    server.injectFault(paths::kCreateNewEvent.data(), Fault::withStatus(503, "Service Unavailable"), 2);
    auto client = plainClient(server);
    for (int i = 0; i < 2; ++i) {
        const auto res = client.Post(create.c_str(), "", "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        EXPECT_EQ(res->body, "Service Unavailable");
        EXPECT_EQ(ask(client, kLogin), "1") << "other paths are not affected";
    }
    EXPECT_EQ(server.model().events().size(), 3u) << "a status fault never reaches the service";
    EXPECT_EQ(server.faults().pending(paths::kCreateNewEvent.data()), 0);
    // The third request finds no fault left and reaches the service, whose reply starts with a
    // digit. The model now holds four events.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ask(client, create).front())));

    // A status laid on the service's own reply: the request reached it.
    server.injectFault(paths::kCreateNewEvent.data(), Fault::statusAfterService(500));
    const auto res = client.Post(create.c_str(), "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_FALSE(res->body.empty());
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(res->body.front()))) << res->body;
    // Three from the seed, one from the create after the faults ran out, and one whose reply had
    // its status changed to 500.
    EXPECT_EQ(server.model().events().size(), 5u);
}

// Tells two cuts apart: one that sends nothing, and one that sends the headers and then no body.
// Raw exchanges are used because the number of bytes received is what matters.
TEST_F(ServerTest, ConnectionFaultsCutTheReplyWhereTheyAreTold)
{
    const std::string create = std::string(paths::kCreateNewEvent) + "?account=AB12C&event_name=Lost";
    server.injectFault(paths::kCreateNewEvent.data(), Fault::closeBeforeHeaders());
    EXPECT_EQ(rawExchange(server.plainPort(), create), "");
    // The seed's three events and the one just created, although the caller received nothing.
    EXPECT_EQ(server.model().events().size(), 4u) << "the service handled the request; only its reply was lost";

    auto client = plainClient(server);
    // Fetched whole before the fault is set, to learn the body length that the cut reply must
    // still announce.
    const std::string list = ask(client, kEvents);
    server.injectFault(paths::kGetEvents.data(), Fault::closeAfterHeaders());
    const std::string cut = rawExchange(server.plainPort(), kEvents);
    const auto headerEnd = cut.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos) << cut;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(cut.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(cut.find("Content-Length: " + std::to_string(list.size()) + "\r\n"), std::string::npos) << cut;
    // The blank line that ends the headers takes four bytes, and nothing may follow it.
    EXPECT_EQ(cut.size(), headerEnd + 4) << "no byte of the body was sent";

    server.injectFault(paths::kGetEvents.data(), Fault::closeAfterHeaders());
    // The client treats a body shorter than its Content-Length as a failure. This request uses up
    // the fault, so the next one gets the full list.
    EXPECT_FALSE(client.Post(kEvents.c_str(), "", "text/plain"));
    const std::string whole = rawExchange(server.plainPort(), kEvents);
    EXPECT_NE(whole.find("501<sep>A & B"), std::string::npos);
}

// Checks both the text and the time: a slow reply must be late and still complete. Only lower
// bounds are set on the time, so a busy machine cannot fail the test.
TEST_F(ServerTest, DelaysAndSlowBodiesStillDeliverTheWholeReply)
{
    auto client = plainClient(server);
    server.injectFault(paths::kGetEvents.data(), Fault::delayed(300ms));
    auto start = Clock::now();
    EXPECT_EQ(ask(client, kEvents), "501<sep>A & B<sp>502<sep>C");
    EXPECT_GE(Clock::now() - start, 300ms);

    server.injectFault(paths::kGetEvents.data(), Fault::slowBody(20ms));
    start = Clock::now();
    EXPECT_EQ(ask(client, kEvents), "501<sep>A & B<sp>502<sep>C");
    // The bound is 25 pauses, 500 ms, one fewer than the bytes of the reply, so it does not depend
    // on a pause after the last byte.
    EXPECT_GE(Clock::now() - start, 25 * 20ms) << "26 bytes with 20 ms after each";

    // Unlike a queued fault, this delay is not used up: each of the three requests in a row has to
    // wait for it.
    server.setReplyDelay(30ms);
    for (int i = 0; i < 3; ++i) {
        start = Clock::now();
        EXPECT_EQ(ask(client, kLogin), "1");
        EXPECT_GE(Clock::now() - start, 30ms);
    }
}

TEST_F(ServerTest, NoAnswerHoldsTheConnectionUntilItsTimeOrTheStop)
{
    server.injectFault(paths::kGetUniqueFileName.data(), Fault::noAnswer(300ms));
    auto start = Clock::now();
    // The reader's patience is 20 s, so an empty result soon after 300 ms comes from the server
    // closing, not from the reader giving up.
    EXPECT_EQ(rawExchange(server.plainPort(), std::string(paths::kGetUniqueFileName)), "");
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_TRUE(server.model().issuedNames().empty()) << "the request never reached the service";

    httplib::Client patient(server.plainUrl());
    patient.set_read_timeout(1s);
    server.injectFault(paths::kGetUniqueFileName.data(), Fault::noAnswer());
    // With no time given, the fault outlasts the client's one second, and the client ends the wait
    // with a read error.
    const auto timedOut = patient.Post(std::string(paths::kGetUniqueFileName).c_str(), "", "text/plain");
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(timedOut.error(), httplib::Error::Read);

    // A held connection does not keep the server from stopping.
    server.injectFault(paths::kGetUniqueFileName.data(), Fault::noAnswer());
    // Its patience of 60 s is far above the 10 s allowed below, so the thread cannot finish in
    // time by its own time-out; the stop has to cut the connection.
    std::thread holder([&] { rawExchange(server.plainPort(), std::string(paths::kGetUniqueFileName), 60s); });
    // The two earlier requests are in the log already, so a count of three means the thread's
    // request has arrived. Stopping sooner could miss the case of a held connection.
    while (server.requestLog().count(std::string(paths::kGetUniqueFileName)) < 3)
        std::this_thread::sleep_for(5ms);
    start = Clock::now();
    server.stop();
    holder.join();
    EXPECT_LT(Clock::now() - start, 10s);
}

// A held request waits, unanswered and not yet handled, for the test's
// release and then gets its normal answer; one that arrives after a release
// waits for the next; the stop drops what is still held.
TEST_F(ServerTest, AHeldRequestIsAnsweredOnlyOnceTheTestReleasesIt)
{
    const std::string names(paths::kGetUniqueFileName);
    // Waits until the log shows that many requests for the path, which it does while a request is
    // still held. After 20 s it gives up and returns false, so a lost request fails the test and
    // does not hang it.
    const auto awaitCount = [&](std::size_t count) {
        const auto until = Clock::now() + 20s;
        while (server.requestLog().count(names) < count && Clock::now() < until)
            std::this_thread::sleep_for(1ms);
        return server.requestLog().count(names) >= count;
    };
    // Nothing is held yet. This release must not be saved up, or the first request below would
    // pass straight through.
    server.releaseHeld();
    // One hold for each of the three requests that follow.
    server.injectFault(names, Fault::held(), 3);
    std::string first;
    std::thread asking([&] { first = rawExchange(server.plainPort(), names); });
    ASSERT_TRUE(awaitCount(1));
    // Leaves time for a request that was wrongly let through to reach the service, so the empty
    // list below means something.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server.model().issuedNames().empty()) << "the service has not handled it";
    server.releaseHeld();
    // The other thread writes the reply string, so it may be read only after the join.
    asking.join();
    EXPECT_NE(first.find("200 OK"), std::string::npos) << first;
    EXPECT_EQ(server.model().issuedNames().size(), 1u);

    std::string second;
    // The thread object can take a new thread only because the old one was joined; assigning over
    // a joinable one ends the program.
    asking = std::thread([&] { second = rawExchange(server.plainPort(), names); });
    ASSERT_TRUE(awaitCount(2));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.model().issuedNames().size(), 1u) << "the earlier release let only the earlier request go";
    server.releaseHeld();
    asking.join();
    EXPECT_NE(second.find("200 OK"), std::string::npos) << second;

    // Starts out non-empty, so the empty string expected below must come from the exchange itself.
    std::string third = "not dropped";
    asking = std::thread([&] { third = rawExchange(server.plainPort(), names, 60s); });
    ASSERT_TRUE(awaitCount(3));
    server.stop();
    asking.join();
    EXPECT_EQ(third, "");
    // The two released requests were handled; the one dropped by the stop never reached the
    // service.
    EXPECT_EQ(server.model().issuedNames().size(), 2u);
}

// Creates an event, stops and starts the same server object, and looks for the event on the same
// port.
TEST_F(ServerTest, RestartKeepsPortsModelAndObjects)
{
    auto client = plainClient(server);
    // The reply is the new event's id, kept to find its entry in the list after the restart.
    const std::string created = ask(client, std::string(paths::kCreateNewEvent) + "?account=AB12C&event_name=Kept");
    const int port = server.plainPort();
    server.stop();
    // A new client has no open connection to reuse, so the connection error shows that the port no
    // longer listens.
    httplib::Client refused(server.plainUrl());
    refused.set_connection_timeout(5s);
    const auto down = refused.Post(kLogin.c_str(), "", "text/plain");
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error(), httplib::Error::Connection);

    ASSERT_TRUE(server.start().ok);
    EXPECT_EQ(server.plainPort(), port);
    auto again = plainClient(server);
    EXPECT_NE(ask(again, kEvents).find(created + "<sep>Kept"), std::string::npos);
}

// Has the system's unzip command open the download, as an independent check of the archive, and
// compares the unpacked file byte by byte.
TEST_F(ServerTest, InstallerArchiveIsARealZipHoldingTheDiskImage)
{
    auto client = tlsClient(server);
    const auto res = client->Get(paths::kInstallerArchive.data());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/zip");

    // The process id keeps test runs that share a temporary folder apart.
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("installer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto archive = folder / "plinthwayuploader.dmg.zip";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // unzip reads it.
    std::ofstream(archive, std::ios::binary) << res->body;
    // With -o, unzip overwrites without asking, so it cannot stop and wait for an answer. The
    // quotes keep paths with spaces whole.
    const std::string unzip = "unzip -qq -o '" + archive.string() + "' -d '" + folder.string() + "'";
    ASSERT_EQ(std::system(unzip.c_str()), 0);
    std::ifstream image(folder / "plinthwayuploader.dmg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, InstallerArchive::diskImage(256 * 1024));
    std::filesystem::remove_all(folder);
}

// Each known page must come with the HTML type and begin with a doctype; a path the site does not
// have must give 404.
TEST_F(ServerTest, SitePagesAreHtmlAndUnknownPagesAreMissing)
{
    auto client = tlsClient(server);
    for (const auto page : {paths::kHomePage, paths::kTemporaryEventsHelp, paths::kRegistrationPage}) {
        SCOPED_TRACE(page);
        const auto res = client->Get(std::string(page).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(res->body.rfind("<!DOCTYPE html>", 0), 0u);
    }
    const auto missing = client->Get("/plugins/other.zip");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// The refused seeds are, in turn: a list at the top, cut-off JSON, an account without a password,
// two events sharing id 5, two account numbers that differ only in case and outer spaces, and an
// event that is not an object.
TEST(SeedFileTest, RefusesBrokenSeedsAndNumbersMissingIds)
{
    for (const char* broken : {"[]", "{", R"({"accounts":[{"accountNo":"A"}]})",
                               R"({"accounts":[{"accountNo":"A","password":"p","events":[{"id":5},{"id":5}]}]})",
                               R"({"accounts":[{"accountNo":"A","password":"p"},{"accountNo":" a ","password":"q"}]})",
                               R"({"accounts":[{"accountNo":"A","password":"p","events":[7]}]})"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(SeedFile::parse(broken).ok);
    }
    const auto seed = SeedFile::parse(R"({"accounts":[{"accountNo":"A","password":"p",
        "events":[{"id":40,"name":"E","collections":[{"name":"C"}]},{"name":"F"}]}]})");
    ASSERT_TRUE(seed.ok) << seed.error;
    ASSERT_EQ(seed.seed.events.size(), 2u);
    // Missing ids continue from the highest one given, 40. The first event's collection is
    // numbered before the next event, so it gets 41 and the event 42.
    EXPECT_EQ(seed.seed.events[1].id, 42);
    ASSERT_EQ(seed.seed.collections.size(), 1u);
    EXPECT_EQ(seed.seed.collections[0].id, 41);
    EXPECT_EQ(seed.seed.collections[0].eventId, 40);

    StandinOptions options;
    // A broken seed shows up as a failed start(); constructing the server does not report it.
    options.seedJson = "{";
    StandinServer server(options);
    EXPECT_FALSE(server.start().ok);
}

TEST(DemoSeedTest, TheDemoSeedLoadsWithRoomForAFewHundredMegabytes)
{
    // Three steps up from this source file lead through tests/standin and tests to the project
    // root. The path is fixed at compile time, so the sources must still be there when the test
    // runs.
    const auto seedFile = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "standin/demo/seed.json";
    const auto seed = SeedFile::read(seedFile);
    ASSERT_TRUE(seed.ok) << seed.error;
    ASSERT_FALSE(seed.seed.accounts.empty());
    const Account& demo = seed.seed.accounts.front();
    EXPECT_GE(demo.quotaMB - demo.usedMB, 200);
    EXPECT_GE(seed.seed.events.size(), 2u);
    EXPECT_FALSE(seed.seed.collections.empty());
    EXPECT_FALSE(seed.seed.categories.empty());
}

// Draws 2000 faults from a seeded plan and checks their frequency, their settings and the plan's
// own tally, then that a second plan with the same text repeats the sequence.
TEST(FaultOddsTest, OddsStrikeAsOftenAsToldAndRepeatWithTheirSeed)
{
    const std::string planText = R"({"seed": 7, "paths": {"/p": {"closeBeforeHeaders": 0.2, "status": 0.1,
        "statusCode": 503, "stall": 0.1, "stallMs": 300, "slowBody": 0.05, "slowBodyMsPerByte": 4}}})";
    // Records the kind of fault for each draw, or -1 for none, so two runs can be compared draw by
    // draw. The settings of each fault are checked on the way.
    const auto draws = [&](FaultPlan& plan) {
        std::vector<int> kinds;
        for (int i = 0; i < 2000; ++i) {
            const auto fault = plan.take("/p");
            kinds.push_back(fault ? static_cast<int>(fault->kind) : -1);
            if (fault && fault->kind == Fault::Kind::Status) {
                EXPECT_EQ(fault->status, 503);
            } else if (fault && fault->kind == Fault::Kind::Delay) {
                // A stall in the plan arrives as a fault of kind Delay, with stallMs as its
                // length.
                EXPECT_EQ(fault->delay, 300ms);
            } else if (fault && fault->kind == Fault::Kind::SlowBody) {
                EXPECT_EQ(fault->delay, 4ms);
            }
        }
        return kinds;
    };
    FaultPlan plan;
    ASSERT_EQ(plan.applyOddsPlan(planText), "");
    const std::vector<int> first = draws(plan);
    const auto times = [&](Fault::Kind kind) {
        return static_cast<double>(std::count(first.begin(), first.end(), static_cast<int>(kind)));
    };
    // Expected counts are 2000 times the odds, so 0.2 gives 400. Each margin is more than four
    // standard deviations (about 18 draws here), and the fixed seed makes the counts the same on
    // every run.
    EXPECT_NEAR(times(Fault::Kind::CloseBeforeHeaders), 400, 80);
    EXPECT_NEAR(times(Fault::Kind::Status), 200, 60);
    EXPECT_NEAR(times(Fault::Kind::Delay), 200, 60);
    EXPECT_NEAR(times(Fault::Kind::SlowBody), 100, 45);
    EXPECT_EQ(times(Fault::Kind::CloseAfterHeaders), 0);
    const FaultsMet met = plan.faultsMet().at("/p");
    // Every draw counts as a request, including those that met no fault.
    EXPECT_EQ(met.requests, 2000);
    EXPECT_EQ(met.closeBeforeHeaders, times(Fault::Kind::CloseBeforeHeaders));
    EXPECT_EQ(met.status, times(Fault::Kind::Status));
    // This is the time left until the last stall drawn would end. Each lasts 300 ms from its draw,
    // so the value cannot exceed that.
    EXPECT_GT(plan.stallsHeldFor(), 200ms) << "the last of 2000 draws was a moment ago";
    EXPECT_LE(plan.stallsHeldFor(), 300ms);
    EXPECT_FALSE(plan.take("/q")) << "a path without odds";

    // A queued fault comes first; the same seed draws the same faults again.
    plan.inject("/p", Fault::noAnswer(), 1);
    EXPECT_EQ(plan.take("/p")->kind, Fault::Kind::NoAnswer);
    FaultPlan again;
    ASSERT_EQ(again.applyOddsPlan(planText), "");
    EXPECT_EQ(draws(again), first);

    // Odds that add up to 1.1, an unknown kind, negative odds, a status code of 42, a negative
    // seed, no paths, a list, and text that is not JSON: each must return an error message.
    for (const char* wrong : {R"({"paths": {"/p": {"status": 0.7, "stall": 0.4}}})",
                              R"({"paths": {"/p": {"cut": 0.1}}})", R"({"paths": {"/p": {"status": -0.1}}})",
                              R"({"paths": {"/p": {"status": 0.1, "statusCode": 42}}})", R"({"seed": -1, "paths": {}})",
                              R"({"seed": 1})", "[]", "not json"}) {
        EXPECT_NE(again.applyOddsPlan(wrong), "") << wrong;
    }
    EXPECT_EQ(again.faultsMet().at("/p").requests, 2000) << "a refused plan leaves the odds as they were";
    again.clear();
    EXPECT_TRUE(again.faultsMet().empty());
    EXPECT_GT(again.stallsHeldFor(), 0ms) << "a clear does not end the stalls under way";
    // With the odds cleared, the path draws nothing, as if no plan had been applied.
    EXPECT_FALSE(again.take("/p"));
}

// Drives the control listener over HTTP while a second client plays the uploader, so each change
// is checked by its effect on the service.
TEST_F(ServerTest, ControlReportsWhatTheServiceHoldsAndSteersItsFaults)
{
    StandinControl control(server);
    // Port 0 leaves the choice of a free port to the system, so the address is read from url()
    // after the start.
    ASSERT_TRUE(control.start(0).ok);
    httplib::Client driver(control.url());
    auto client = plainClient(server);

    // Odds of 1 strike every request, so the result does not depend on the draw.
    const std::string plan = R"({"seed": 3, "paths": {")" + std::string(paths::kGetUniqueFileName)
                             + R"(": {"status": 1, "statusCode": 500}}})";
    auto res = driver.Put("/faults", plan, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    res = client.Post(std::string(paths::kGetUniqueFileName));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);

    res = driver.Get("/state");
    ASSERT_TRUE(res);
    const auto state = nlohmann::json::parse(res->body);
    // The one request so far met the status fault. It was answered in place of the service, so no
    // name has been issued.
    EXPECT_EQ(state.at("faultsMet").at(std::string(paths::kGetUniqueFileName)).at("status"), 1);
    EXPECT_TRUE(state.at("registrations").is_array());
    EXPECT_TRUE(state.at("objects").is_array());
    EXPECT_EQ(state.at("issuedNames"), 0);
    EXPECT_EQ(state.at("stallsHeldForMs"), 0);

    res = driver.Delete("/faults");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    // Deleting the faults removes the odds: the same request now reaches the service, and the
    // state reports its first issued name.
    EXPECT_EQ(client.Post(std::string(paths::kGetUniqueFileName))->status, 200);
    EXPECT_EQ(nlohmann::json::parse(driver.Get("/state")->body).at("issuedNames"), 1);

    // The value is a probability, so 2 is refused, and the reply has to say why.
    res = driver.Put("/faults", R"({"paths": {"/": {"stall": 2}}})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_NE(res->body.find("more than 1"), std::string::npos) << res->body;
    // The body must be a number, taken as milliseconds; a word is refused with 400.
    EXPECT_EQ(driver.Put("/reply-delay", "soon", "text/plain")->status, 400);
    EXPECT_EQ(driver.Put("/reply-delay", "40", "text/plain")->status, 204);
    EXPECT_EQ(server.faults().replyDelay(), 40ms);
    control.stop();
}
