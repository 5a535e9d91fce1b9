#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WindowUpload;
class WindowProgress;

namespace standin {
class StandinServer;
struct LoggedRequest;
} // namespace standin

namespace testsupport {

// A photographer with queued uploads: a temporary home with its own
// Documents folder, the stand-in service on loopback and timers a hundred
// times faster.
//
// The account "1001" (password "secret", 1000 MB) has the events
//   1 "One", 5 "Wedding", 12 "Twelve", 57 "Fifty-seven";
// the collections 12 "Beach" and 123 "Sand-Dunes" of event 5 and 40 "Forty" of
// event 12; the image categories 9 "Ceremony" of event 5 and 90 "Party" of
// event 12.
class ResumeFixture : public ::testing::Test {
public:
    static constexpr const char* kAccount = "1001";

    ResumeFixture();
    ~ResumeFixture() override;

    void SetUp() override;
    void TearDown() override;

    standin::StandinServer& service() { return *standin_; }
    // The service's records back to those above.
    void resetModel();
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path queueFolder() const;
    std::filesystem::path queuePath() const;

    // A file of `bytes` bytes in the test's image folder; its absolute path.
    std::string makeImage(const std::string& name, std::size_t bytes = 1024);
    // The path of an image that does not exist.
    std::string missingImage(const std::string& name) const;

    // "event_id=5<sp>collection_id=12<sp>imagePath=/..." (key "cat_id" for categories).
    static std::string line(int eventId, const char* key, int id, const std::string& path);
    void writeQueue(const std::vector<std::string>& lines);
    std::vector<std::string> queueLines() const;

    // The main window after a login: policy and signature fetched, then the
    // version asked for, whose reply starts the resume check. Queue the
    // answers of the check's questions first.
    std::shared_ptr<WindowUpload> logIn();
    // The main window of a logged-in photographer whose version check has
    // not run, for calling DetectIncompleteUploads directly.
    std::shared_ptr<WindowUpload> loggedInWindow();

    // Pumps until no request of the login or of the resume check is in flight.
    static void settle(const WindowUpload& window,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::vector<standin::LoggedRequest> requestsFor(std::string_view path);
    std::size_t requestCount(std::string_view path);
    // The decoded value of a query parameter ("" when absent).
    static std::string queryValue(const standin::LoggedRequest& request, const std::string& name);
    // The ids asked about on `path` (its parameter eventId or colId), in order.
    std::vector<std::string> askedIds(std::string_view path);

    static std::vector<std::shared_ptr<WindowProgress>> openProgressWindows();

private:
    std::filesystem::path home_;
    std::unique_ptr<standin::StandinServer> standin_;
};

} // namespace testsupport
