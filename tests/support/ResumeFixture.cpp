#include "support/ResumeFixture.h"

#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "common/ServicePaths.h"
#include "jobs/WindowFTPUpload.h"
#include "mainwindow/ResumeForMainWindow.h"
#include "mainwindow/WindowUpload.h"
#include "resume/WindowProgress.h"
#include "common/OpenWindows.h"
#include "common/QueueFiles.h"
#include "common/UploadFileTypes.h"
#include "standin/StandinServer.h"
#include "support/Pump.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// The ids overlap across kinds and prefixes: 12 is both an event and a collection, and 12 also
// begins 123. Code that mixed up the kinds or compared only the start of an id would find the
// wrong name.
standin::ModelSeed seed()
{
    standin::ModelSeed s;
    s.accounts.push_back({ResumeFixture::kAccount, "secret", "photographer@example.org", 1000, 0, false});
    s.events.push_back({1, ResumeFixture::kAccount, "One", false});
    s.events.push_back({5, ResumeFixture::kAccount, "Wedding", false});
    s.events.push_back({12, ResumeFixture::kAccount, "Twelve", false});
    s.events.push_back({57, ResumeFixture::kAccount, "Fifty-seven", false});
    s.collections.push_back({12, 5, "Beach"});
    s.collections.push_back({123, 5, "Sand-Dunes"});
    s.collections.push_back({40, 12, "Forty"});
    s.categories.push_back({9, 5, "Ceremony"});
    s.categories.push_back({90, 12, "Party"});
    return s;
}

} // namespace

ResumeFixture::ResumeFixture() = default;
ResumeFixture::~ResumeFixture() = default;

void ResumeFixture::TearDown()
{
    MainWindowFixture::TearDown();
    releaseUploadFileTypes();
}

void ResumeFixture::SetUp()
{
    MainWindowFixture::SetUp();
    if (HasFatalFailure())
        return;
    std::filesystem::create_directories(home() / "Images");
    // As at start-up: the resume takes only images of the project's types.
    initializeUploadFileTypes();
    // Replaces the records that MainWindowFixture::SetUp has put into the same model.
    resetModel();
    quietConnectivityCheck_ = std::make_unique<QTimer>();
    // The global pointer is read afresh at each tick, because the uploads window can open and
    // close during a test. The null test also covers the time after teardown, which clears the
    // pointer while this timer still exists.
    QObject::connect(quietConnectivityCheck_.get(), &QTimer::timeout, [] {
        if (activeFTPUploadWindow && activeFTPUploadWindow->TimerCheckInternetConnection)
            activeFTPUploadWindow->TimerCheckInternetConnection->setMode(framework::Timer::ModeOff);
    });
    // The timer fires only while events are processed, so it takes effect during pumping and not
    // during waitWithoutEvents.
    quietConnectivityCheck_->start(1);
}

void ResumeFixture::resetModel()
{
    service().model().reset(seed());
}

std::filesystem::path ResumeFixture::queueFolder() const
{
    return documents() / QueueFiles::folderName;
}

std::filesystem::path ResumeFixture::queuePath() const
{
    return queueFolder() / QueueFiles::queueName;
}

std::string ResumeFixture::makeImage(const std::string& name, std::size_t bytes)
{
    const auto path = home() / "Images" / name;
    // `name` may itself contain folders, such as "a/b.jpg".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // A JPEG start, then filler: enough for the storage to take it as an image.
    const std::string start = "\xFF\xD8\xFF\xE0";
    std::string data(bytes, 'x');
    // Overwrites the beginning in place, so the file keeps exactly `bytes` bytes: 1024 gives the 4
    // start bytes and 1020 fillers, 2 gives only FF D8, and 0 gives an empty file.
    data.replace(0, std::min(bytes, start.size()), start.substr(0, std::min(bytes, start.size())));
    out << data;
    return path.string();
}

std::string ResumeFixture::missingImage(const std::string& name) const
{
    return (home() / "Images" / name).string();
}

std::string ResumeFixture::line(int eventId, const char* key, int id, const std::string& path)
{
    return "event_id=" + std::to_string(eventId) + "<sp>" + key + "=" + std::to_string(id) + "<sp>imagePath=" + path;
}

void ResumeFixture::writeQueue(const std::vector<std::string>& lines)
{
    std::filesystem::create_directories(queueFolder());
    // Truncating makes `lines` the whole queue; nothing from an earlier call remains.
    std::ofstream out(queuePath(), std::ios::binary | std::ios::trunc);
    for (const auto& each : lines)
        out << each << "\n";
}

std::vector<std::string> ResumeFixture::queueLines() const
{
    // A missing queue file is not reported: it reads as empty text.
    std::ifstream in(queuePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return framework::SplitLines(text.str());
}

std::shared_ptr<WindowUpload> ResumeFixture::loggedInWindow()
{
    auto window = framework::Window::ImplicitInstance<WindowUpload>();
    // The login state is set by hand, so no login window and no login request take part.
    window->loggedIn = true;
    window->accountNo = kAccount;
    window->HTTPSocketSignature->Post(ServicePaths::webUrl(ServicePaths::getSignature));
    // The signature has to be there before the window is handed out, as logIn goes straight on to
    // initialize.
    EXPECT_TRUE(pumpUntil([&] { return !window->HTTPSocketSignature->isBusy(); }));
    EXPECT_FALSE(window->signature.empty());
    return window;
}

std::shared_ptr<WindowUpload> ResumeFixture::logIn()
{
    auto window = loggedInWindow();
    // Returns without waiting for what this starts; call settle for that.
    window->initialize();
    return window;
}

void ResumeFixture::detect(WindowUpload& window)
{
    window.resumeCheck()->DetectIncompleteUploads();
    // Thousands of lines, a look at the disk each, can take a loaded machine a minute.
    ASSERT_TRUE(pumpUntil([&window] { return !window.resumeWalkRunning; }, std::chrono::seconds(120)))
        << "the walk over the queue did not end";
}

void ResumeFixture::settle(const WindowUpload& window, std::chrono::milliseconds timeout)
{
    // Pointers to the window's own members rather than copies of them: should the window put
    // another client in a member, the next look sees the new one.
    const std::pair<const char*, const std::shared_ptr<framework::HTTPSocket>*> clients[] = {
        {"version", &window.HTTPSocketVersion},         {"event name", &window.HTTPSocketEventName},
        {"collection name", &window.HTTPSocketColName}, {"category name", &window.HTTPSocketCatName},
        {"space", &window.spaceTestResume},             {"collection name 1", &window.HTTPSocketColName1},
        {"category name 1", &window.HTTPSocketCatName1}, {"favourites' event", &window.HTTPSocketEventFavName},
        {"all images' event", &window.HTTPSocketEventAllName},
    };
    // What still runs, for the failure's message.
    const auto busy = [&] {
        // An empty text means that all is quiet. With the walk and the space request running it is
        // " the walk over the queue space".
        std::string out = window.resumeWalkRunning ? " the walk over the queue" : "";
        for (const auto& [name, client] : clients)
            if ((*client)->isBusy())
                out += std::string(" ") + name;
        return out;
    };
    // The message calls `busy` again after the wait, so it names what is still running at that
    // point.
    ASSERT_TRUE(pumpUntil([&] { return busy().empty(); }, timeout))
        << "the resume check's requests did not end; still under way:" << busy();
}

std::vector<std::string> ResumeFixture::askedIds(std::string_view path)
{
    std::vector<std::string> ids;
    // Each logged request gives one entry, even one without the parameter, which gives an empty
    // text. The list therefore also shows how many requests there were.
    for (const auto& request : requestsFor(path))
        ids.push_back(queryValue(request, path.find("geteventname") != std::string_view::npos ? "eventId" : "colId"));
    return ids;
}

std::vector<std::shared_ptr<WindowProgress>> ResumeFixture::openProgressWindows()
{
    std::vector<std::shared_ptr<WindowProgress>> windows;
    // The list holds windows of other kinds as well; the cast gives null for those and they are
    // skipped.
    for (const auto& window : framework::Window::openWindows())
        if (auto progress = std::dynamic_pointer_cast<WindowProgress>(window))
            windows.push_back(progress);
    return windows;
}

} // namespace testsupport
