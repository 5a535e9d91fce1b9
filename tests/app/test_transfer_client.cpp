// What the jobs need of the HTTP client beyond its basics: word of the bytes
// a post has sent, and a blocking post that holds the interface up for a few
// seconds at most.

#include "framework/HTTPSocket.h"
#include "framework/Seams.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <chrono>

using testsupport::JobsFixture;

class TransferClient : public JobsFixture {};

TEST_F(TransferClient, APostReportsTheBytesItHasSent)
{
    framework::HTTPSocket client;
    const std::string body(1 << 20, 'x');
    client.SetPostContent(body, "application/octet-stream");
    std::vector<std::int64_t> sent;
    std::int64_t total = 0;
    client.SendProgress.connect([&](std::int64_t bytes, std::int64_t of) {
        sent.push_back(bytes);
        total = of;
    });
    bool replied = false;
    client.PageReceived.connect([&](const std::string&, int, const framework::InternetHeaders&, const std::string&) {
        replied = true;
    });
    client.Post(server().webUrl() + std::string(standin::paths::kGetUniqueFileName));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return replied; }));
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    EXPECT_EQ(sent.back(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(total, static_cast<std::int64_t>(body.size()));
}

TEST_F(TransferClient, ABlockingPostGivesUpAfterItsWholeTimeHoweverTheReplyTrickles)
{
    // One second without progress is 200 ms here, three seconds in all 600 ms.
    framework::Seams::instance().timeScale = 0.2;
    server().injectFault(std::string(standin::paths::kGetUniqueFileName),
                         standin::Fault::slowBody(std::chrono::milliseconds(80)), 2);
    const std::string url = server().plainUrl() + std::string(standin::paths::kGetUniqueFileName);

    // Without the cap the reply arrives whole, a byte every 80 ms. (The
    // process's first request also loads the trusted certificates.)
    framework::HTTPSocket patient;
    const std::string name = patient.Post(url, 1);
    EXPECT_EQ(patient.ErrorCode(), framework::HTTPSocket::ErrorNone);
    EXPECT_FALSE(name.empty());

    framework::HTTPSocket capped;
    const auto start = std::chrono::steady_clock::now();
    capped.Post(url, 1, 3);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(capped.ErrorCode(), framework::HTTPSocket::ErrorTimedOut);
    EXPECT_LT(took, std::chrono::milliseconds(900)) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}
