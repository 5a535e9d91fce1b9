// The upload policy and signature that a login fetches for the storage posts.

#include "mainwindow/WindowUpload.h"
#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "standin/StoragePolicy.h"
#include "support/MainWindowFixture.h"

#include <string>

using testsupport::MainWindowFixture;

// Checks that a login fetches one policy and signature pair over TLS, and how the reply is split
// into the two fields. The fields change only while events are pumped, so a test can read or
// preset them between logIn and waitForLoginReplies.
class SignatureTest : public MainWindowFixture {};

TEST_F(SignatureTest, ALoginFetchesAPairOverTlsAndKeepsItAsSent)
{
    auto window = logIn();
    EXPECT_EQ(window->policy, "");
    EXPECT_EQ(window->signature, "");
    waitForLoginReplies(*window);

    const auto requests = requestsFor(standin::paths::kGetSignature);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].listener, "tls");
    EXPECT_TRUE(requests[0].query.empty());
    EXPECT_EQ(requests[0].bodySize, 0u);
    EXPECT_FALSE(window->policy.empty());
    EXPECT_FALSE(window->signature.empty());
    EXPECT_EQ(window->policy.find_first_of(" \r\n"), std::string::npos);
}

TEST_F(SignatureTest, RepliesAreSplitAtTheFirstSeparator)
{
    struct Case {
        const char* reply;
        const char* policy;
        const char* signature;
    };
    // The reply is trimmed as a whole, then split: " P <sp> S " becomes "P <sp> S" and gives "P "
    // and " S". A third part is dropped, and without a separator both fields keep their values.
    for (const Case c : {Case{"POLICY<sp>SIGNATURE\r\n", "POLICY", "SIGNATURE"},
                         Case{"P<sp>S<sp>third", "P", "S"},
                         Case{"<sp>S", "", "S"},
                         Case{" P <sp> S ", "P ", " S"},
                         Case{"no separator", "old policy", "old signature"},
                         Case{"", "old policy", "old signature"},
                         Case{" \n", "old policy", "old signature"}}) {
        service().injectFault(std::string(standin::paths::kGetSignature), standin::Fault::withStatus(200, c.reply));
        auto window = logIn();
        // Preset before the replies arrive, to tell an untouched field from an emptied one.
        window->policy = "old policy";
        window->signature = "old signature";
        waitForLoginReplies(*window);
        EXPECT_EQ(window->policy, c.policy) << '"' << c.reply << '"';
        EXPECT_EQ(window->signature, c.signature) << '"' << c.reply << '"';
    }
}
