#pragma once

#include "standin/RequestPaths.h"
#include "standin/StandinServer.h"
#include "support/ShellFixture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace framework {
class FolderItem;
}
class CCFTPUpload;
class WindowFTPUpload;

namespace testsupport {

// Where a test job's images go.
struct JobTarget final {
    bool favourites = false;
    std::int32_t collectionId = 0;
    std::int32_t catId = 0;
    bool catsFromFolders = false;
};

// Upload jobs against the in-process stand-in: one photographer with one
// event, a collection and an image category, and a pictures folder beside
// the test's own Documents.
// The uploads window's connectivity check is kept quiet unless a test asks
// for it, so that only the behaviour under test restarts channels.
class JobsFixture : public ShellFixture {
protected:
    static constexpr const char* kAccount = "ab12c";
    static constexpr const char* kPassword = "pw-ab12c";
    static constexpr std::int32_t kEvent = 512;
    static constexpr std::int32_t kCollection = 40;
    static constexpr std::int32_t kCategory = 34;
    static constexpr const char* kEventName = "Smith Wedding";
    static constexpr const char* kCollectionName = "Ceremony";
    static constexpr const char* kCategoryName = "Portraits";

    using Target = JobTarget;

    void SetUp() override;
    void TearDown() override;

    standin::StandinServer& server() { return service(); }
    std::filesystem::path pictures() const { return home() / "Pictures"; }

    // An image file in the pictures folder: `size` bytes that start like a
    // JPEG (or a TIFF for a .tif name) and go on in a pattern of `seed`.
    std::shared_ptr<framework::FolderItem> image(const std::string& name, std::size_t size, int seed = 1);
    std::vector<std::shared_ptr<framework::FolderItem>> images(int count, std::size_t size = 2048);

    // The uploads window, made and published the way a creator does.
    std::shared_ptr<WindowFTPUpload> window(bool connectivityCheck = false);
    // A job filled, appended and laid out by the creation steps, not started.
    std::shared_ptr<CCFTPUpload> listJob(const std::vector<std::shared_ptr<framework::FolderItem>>& files,
                                         const Target& target = {});
    // The same, then started.
    std::shared_ptr<CCFTPUpload> startJob(const std::vector<std::shared_ptr<framework::FolderItem>>& files,
                                          const Target& target = {});

    // Lets every request of the job's channels wait an hour for progress. At
    // a small time scale their own time-out (a minute) is shorter than a
    // loaded machine may take to set up a connection, and would end requests
    // that are merely slow; tests whose point is the channels' time-outs, or
    // a request held on purpose, use this.
    static void patientRequests(CCFTPUpload& job);

    // Pumps until the job's start has its lines written into the queue file
    // (or knows why they are not); false when that does not come.
    static bool linesWritten(const CCFTPUpload& job);

    std::filesystem::path queuePath() const;
    std::vector<std::string> queueLines() const;
    void writeFile(const std::filesystem::path& path, const std::string& bytes) const;

    // The stand-in's requests for a path so far.
    std::size_t requests(std::string_view path) { return requestCount(path); }
    // Whether the job's status line reads "Upload Completed".
    static bool completed(const CCFTPUpload& job);
};

} // namespace testsupport
