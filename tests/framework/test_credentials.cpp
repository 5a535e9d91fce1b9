#include "framework/CredentialStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace framework;
using Status = CredentialResult::Status;

namespace {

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

    ASSERT_TRUE(CredentialStore::setPassword(service, account, "replaced").ok());
    EXPECT_EQ(CredentialStore::password(service, account).password, "replaced");

    const CredentialResult removed = CredentialStore::deletePassword(service, account);
    EXPECT_TRUE(removed.ok()) << removed.message;
    EXPECT_EQ(CredentialStore::password(service, account).status, Status::NotFound);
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

// scripts/test runs every test on a private session bus with an unlocked
// gnome-keyring (scripts/with-keyring), so this talks to a real Secret Service.
TEST(CredentialStore, SecretServiceRoundTrip)
{
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "needs a session bus with a Secret Service: run the tests through scripts/test";
    CredentialStore::useInMemoryStore(false);
    roundTrip("PlinthwayUploader-test-" + std::to_string(::getpid()));
}
