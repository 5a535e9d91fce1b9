#include "framework/CredentialStore.h"
#include "framework/Seams.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace framework;
using Status = CredentialResult::Status;

namespace {

// The answers passwordLater gave, in order.
struct LaterAnswers final {
    std::vector<CredentialResult> given;

    void ask(const std::string& service, const std::string& account)
    {
        CredentialStore::passwordLater(service, account, [this](const CredentialResult& r) { given.push_back(r); });
    }
    bool awaitOne() const
    {
        return testsupport::pumpUntil([this] { return !given.empty(); });
    }
};

// The store's whole life cycle for one item, next to a second item that
// must not be disturbed.
void roundTrip(const std::string& service)
{
    const std::string account = "10042";
    const std::string other = "20077";
    const std::string password = "p\xC3\xA4ss w\xC3\xB6rd:&=%";

    EXPECT_EQ(CredentialStore::password(service, account).status, Status::NotFound);

    ASSERT_TRUE(CredentialStore::setPassword(service, account, password).ok());
    ASSERT_TRUE(CredentialStore::setPassword(service, other, "other secret").ok());
    const CredentialResult read = CredentialStore::password(service, account);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.password, password);
    LaterAnswers later;
    later.ask(service, account);
    ASSERT_TRUE(later.awaitOne());
    ASSERT_TRUE(later.given.front().ok()) << later.given.front().message;
    EXPECT_EQ(later.given.front().password, password);

    ASSERT_TRUE(CredentialStore::setPassword(service, account, "replaced").ok());
    EXPECT_EQ(CredentialStore::password(service, account).password, "replaced");

    const CredentialResult removed = CredentialStore::deletePassword(service, account);
    EXPECT_TRUE(removed.ok()) << removed.message;
    EXPECT_EQ(CredentialStore::password(service, account).status, Status::NotFound);
    LaterAnswers gone;
    gone.ask(service, account);
    ASSERT_TRUE(gone.awaitOne());
    EXPECT_EQ(gone.given.front().status, Status::NotFound);
    EXPECT_NE(CredentialStore::deletePassword(service, account).status, Status::Failed);
    EXPECT_EQ(CredentialStore::password(service, other).password, "other secret");

    EXPECT_TRUE(CredentialStore::deletePassword(service, other).ok());
}

} // namespace

TEST(CredentialStore, InMemoryRoundTrip)
{
    CredentialStore::useInMemoryStore(true);
    ASSERT_TRUE(CredentialStore::usesInMemoryStore());
    roundTrip("PlinthwayUploader");
    EXPECT_EQ(CredentialStore::deletePassword("PlinthwayUploader", "10042").status, Status::NotFound);
}

// Every switch to the in-memory store starts it empty, so that tests run one
// after another in one process never see each other's passwords.
TEST(CredentialStore, EachSwitchToTheInMemoryStoreStartsItEmpty)
{
    CredentialStore::useInMemoryStore(true);
    ASSERT_TRUE(CredentialStore::setPassword("PlinthwayUploader", "10042", "secret").ok());
    CredentialStore::useInMemoryStore(true);
    EXPECT_EQ(CredentialStore::password("PlinthwayUploader", "10042").status, Status::NotFound);
}

// A store that waits (for the user to unlock it) answers when it can; one
// that does not answer in time ends the wait, and only the first answer counts.
TEST(CredentialStore, AnAnswerGivenLaterComesOnceAndATimeOutEndsTheWait)
{
    CredentialStore::useInMemoryStore(true);
    const std::string service = "PlinthwayUploader";
    ASSERT_TRUE(CredentialStore::setPassword(service, "10042", "secret").ok());
    Seams::instance().timeScale = 0.001;
    struct Case {
        const char* name;
        bool answered;
        bool refused;
        Status status;
        std::string password;
    };
    const std::vector<Case> cases = {
        {"unlocked", true, false, Status::Ok, "secret"},
        {"not unlocked", true, true, Status::Failed, ""},
        {"no answer", false, false, Status::TimedOut, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CredentialStore::inMemoryStoreHoldsAnswers(true);
        LaterAnswers later;
        later.ask(service, "10042");
        EXPECT_TRUE(later.given.empty()) << "nothing before the store answers";
        if (c.answered)
            CredentialStore::inMemoryStoreAnswersHeld(c.refused);
        ASSERT_TRUE(later.awaitOne());
        EXPECT_EQ(later.given.front().status, c.status);
        EXPECT_EQ(later.given.front().password, c.password);
        // Past the deadline, and the store answers after all.
        testsupport::pumpFor(std::chrono::milliseconds(300));
        CredentialStore::inMemoryStoreAnswersHeld();
        testsupport::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(later.given.size(), 1u);
    }
    CredentialStore::inMemoryStoreHoldsAnswers(false);
    Seams::reset();
    EXPECT_TRUE(CredentialStore::deletePassword(service, "10042").ok());
}

// scripts/test runs every test on a private session bus with an unlocked
// gnome-keyring (scripts/with-keyring), so this talks to a real Secret Service.
TEST(CredentialStore, SecretServiceRoundTrip)
{
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "needs a session bus with a Secret Service: run the tests through scripts/test";
    CredentialStore::useInMemoryStore(false);
    roundTrip("PlinthwayUploader-test-" + std::to_string(::getpid()));
}
