#pragma once

#include "support/MainWindowFixture.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {
struct LoggedRequest;
}

class CCFTPUpload;
class WindowUpload;

namespace testsupport {

// The main window after a login against the stand-in (the account and events
// of MainWindowFixture), with the project's file types in place so that the
// image list takes drops, and files made on the test's Desktop.
class LaunchFixture : public MainWindowFixture {
public:
    static constexpr int kEventAB = 5;  // "A & B"
    static constexpr int kPortraits = 51;
    static constexpr int kCeremony = 61;

    void SetUp() override;
    void TearDown() override;

    WindowUpload& window() { return *window_; }
    std::filesystem::path queueFile() const;
    std::vector<std::string> queueLines() const;

    // Files and folders under the Desktop (folders made as needed).
    std::string makeFile(const std::string& relativePath, std::uint64_t bytes = 1024);
    std::string makeFolder(const std::string& relativePath);
    // A file of that size whose data is a hole: cheap however large.
    std::string makeSparseFile(const std::string& relativePath, std::uint64_t bytes);

    // Chooses rows by their shown text and waits for what the choice asks
    // the service for.
    void chooseEvent(const std::string& shownName);
    void chooseCollection(const std::string& shownName);
    void chooseCategory(const std::string& shownName);

    // The image list as (name, path) pairs.
    std::vector<std::pair<std::string, std::string>> listRows() const;
    // Drops the paths on the list as a file manager would; false when the
    // list took none of them.
    bool drop(const std::vector<std::string>& paths);
    // A row added the way every addition does, whatever the item is.
    void addRow(const std::string& path);

    // Presses Upload (its Action: the handler tests its own preconditions).
    void pressUpload();
    // Whether a press put a space request on its way.
    bool spaceRequestOut();
    std::vector<standin::LoggedRequest> spaceRequests();
    std::vector<standin::LoggedRequest> categoryRequests();
    bool waitForDialogs(std::size_t count);

    // The jobs of the open uploads window, in row order.
    std::vector<std::shared_ptr<CCFTPUpload>> jobs() const;
    // Every listed job has finished ("Upload Completed").
    bool jobsFinished() const;
    // Pumps with the uploads window's connectivity check kept quiet: on a
    // loaded machine its scaled probe can take the connection for lost and
    // restart channels, which is the uploads window's own behaviour and not
    // what these tests are about.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    std::shared_ptr<WindowUpload> window_;
};

} // namespace testsupport
