#pragma once

#include "support/MainWindowFixture.h"

#include <QTimer>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WindowUpload;
class WindowProgress;

namespace testsupport {

// A photographer with queued uploads: the main window's world, a folder of
// images beside Documents, and other records on the stand-in.
//
// The account "1001" (password "secret", 1000 MB) has the events
//   1 "One", 5 "Wedding", 12 "Twelve", 57 "Fifty-seven";
// the collections 12 "Beach" and 123 "Sand-Dunes" of event 5 and 40 "Forty" of
// event 12; the image categories 9 "Ceremony" of event 5 and 90 "Party" of
// event 12.
class ResumeFixture : public MainWindowFixture {
public:
    ResumeFixture();
    ~ResumeFixture() override;

    void SetUp() override;
    void TearDown() override;

    // The service's records back to those above.
    void resetModel();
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
    // answers of the check's questions first. (Not MainWindowFixture's
    // login, which asks for the signature only after initialising.)
    std::shared_ptr<WindowUpload> logIn();
    // The main window of a logged-in photographer whose version check has
    // not run, for calling DetectIncompleteUploads directly.
    std::shared_ptr<WindowUpload> loggedInWindow();

    // Calls DetectIncompleteUploads and pumps until its walk over the queue
    // lines has ended: what the walk leads to (a question, the first
    // look-up) has happened on return.
    static void detect(WindowUpload& window);

    // Pumps until no request of the login or of the resume check is in
    // flight and no walk of the check over the queue lines runs.
    static void settle(const WindowUpload& window,
                       std::chrono::milliseconds timeout = std::chrono::seconds(120));

    // The ids asked about on `path` (its parameter eventId or colId), in order.
    std::vector<std::string> askedIds(std::string_view path);

    static std::vector<std::shared_ptr<WindowProgress>> openProgressWindows();

private:
    // Keeps the uploads window's connectivity check off: its probe gets a
    // scaled hundredth of its second, so a busy moment would count as a
    // broken connection and send the resumed images under way again.
    std::unique_ptr<QTimer> quietConnectivityCheck_;
};

} // namespace testsupport
