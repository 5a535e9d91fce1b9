/*
 * Gives each test a temporary home, clean settings and in-process replacements for the desktop,
 * then takes them down again. SetUp points the framework's seams at the new folders; startStandin
 * is separate and must run before the request helpers, which read the server's log. TearDown
 * undoes the shared global state, such as the active windows, plug-in slots, hooks and
 * environment, so that nothing leaks into the next test of the process. The free functions at the
 * end send Qt events straight to a control's widget.
 */
#include "support/ShellFixture.h"

#include "framework/Application.h"
#include "framework/CredentialStore.h"
#include "framework/Launcher.h"
#include "framework/PopupMenu.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "framework/Window.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/PluginFunctions.h"
#include "app/ProgramMain.h"
#include "common/UploadFileTypes.h"
#include "standin/StandinServer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

namespace {

// Unset before and after each test, so neither the caller's environment nor an earlier test
// decides which service is used.
const char* const settingVariables[] = {
    "PLINTHWAY_WEB_URL", "PLINTHWAY_STORAGE_URL", "PLINTHWAY_INSTALLER_URL",
    "PLINTHWAY_SITE_URL", "PLINTHWAY_ACCESS_KEY_ID", "PLINTHWAY_CA_FILE",
};

class AnchorWindow final : public framework::Window {
protected:
    void Layout() override { applyWindowProperties({{"Title", std::string("anchor")}, {"Width", 100}, {"Height", 60}}); }
};

} // namespace

std::filesystem::path ShellFixture::sourceDir()
{
    // The environment variable wins over the path compiled in.
    if (const char* dir = std::getenv("PLINTHWAY_TEST_SOURCE_DIR"))
        return dir;
    // The build names it; __FILE__ may be relative to wherever the compiler
    // ran, which a test program started from another folder does not share.
    return PLINTHWAY_TEST_SOURCE_DIR;
}

std::filesystem::path ShellFixture::binaryDir()
{
    // Resolves the running program through Linux's /proc: /b/tests/shell gives /b.
    if (const char* dir = std::getenv("PLINTHWAY_TEST_BINARY_DIR"))
        return dir;
    // <build>/tests/<test program>
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

ShellFixture::ShellFixture() = default;
ShellFixture::~ShellFixture() = default;

void ShellFixture::keepApplicationRunning()
{
    // The window is held until TearDown, which closes it along with the others and then lets it
    // go.
    anchor_ = framework::Window::create<AnchorWindow>();
}

void ShellFixture::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "plinthway-shell-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the writable string and its
    // reuse as `home_`.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    std::filesystem::create_directories(home_ / "Documents");
    std::filesystem::create_directories(home_ / "Desktop");

    for (const char* name : settingVariables)
        unsetenv(name);
    // Read again once the variables are gone, so that values taken from them earlier do not
    // persist.
    framework::Settings::reload();

    auto& seams = framework::Seams::instance();
    seams.documentsFolder = (home_ / "Documents").string();
    seams.desktopFolder = (home_ / "Desktop").string();
    seams.resourcesFolder = (sourceDir() / "resources").string();
    seams.screenWidth = 1280;
    seams.screenHeight = 800;
    framework::CredentialStore::useInMemoryStore(true);
    framework::Launcher::recordOnly(true);
}

void ShellFixture::TearDown()
{
    for (const auto& window : framework::Window::openWindows())
        window->closeFor(true);
    anchor_.reset();
    activeLoginWindow.reset();
    activeUploadWindow.reset();
    activeFTPUploadWindow.reset();
    activeProgressWindow.reset();
    framework::Application::unregisterApplication();
    MenuBar1::releaseImplicitInstance();
    releaseUploadFileTypes();
    // A test's own function in a slot may refer to that test's variables.
    for (unsigned slot = 0; slot < PluginSlotCount; ++slot)
        replacePluginFunction(static_cast<PluginSlot>(slot), {});
    standin_.reset();
    framework::Launcher::reset();
    framework::Seams::reset();
    for (const char* name : settingVariables)
        unsetenv(name);
    framework::Settings::reload();
    // With an error code these calls do not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    // A test may have taken rights away from the home folder, and removing its contents needs them
    // back. Only the folder itself is changed, not what lies below it.
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(home_, ignored);
}

std::filesystem::path ShellFixture::workingFolder() const
{
    return documents() / "VNMPlinthwayUploads";
}

void ShellFixture::writeWorkingFile(const std::string& name, const std::string& content)
{
    std::filesystem::create_directories(workingFolder());
    std::ofstream(workingFolder() / name, std::ios::binary) << content;
}

std::string ShellFixture::readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

standin::StandinServer& ShellFixture::startStandin(const std::string& seedJson)
{
    standin::StandinOptions options;
    options.seedJson = seedJson;
    standin_ = std::make_unique<standin::StandinServer>(options);
    const auto started = standin_->start();
    // An EXPECT, because the function returns a reference and an ASSERT needs a void one. A caller
    // that depends on the server has to test for failure itself, as MainWindowFixture::SetUp does.
    EXPECT_TRUE(started.ok) << started.error;
    // The order matters: the server is started before its settings are exported, and Settings must
    // reload after the export to pick them up.
    standin_->exportEnvironment();
    framework::Settings::reload();
    return *standin_;
}

std::vector<standin::LoggedRequest> ShellFixture::requestsFor(std::string_view path)
{
    // Requires an earlier startStandin; until then `standin_` is null.
    return standin_->requestLog().entriesFor(std::string(path));
}

std::size_t ShellFixture::requestCount(std::string_view path)
{
    return standin_->requestLog().count(std::string(path));
}

std::string ShellFixture::queryValue(const standin::LoggedRequest& request, const std::string& name)
{
    // The first match counts when a name is repeated. A missing parameter and an empty one both
    // give an empty text.
    for (const auto& [key, value] : request.query)
        if (key == name)
            return value;
    return {};
}

void ShellFixture::startApplicationObject()
{
    initializeModules();
    createApplicationObject();
    installMenuHandlers();
}

std::vector<std::string> rowTexts(const framework::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (int i = 0; i < menu.ListCount(); ++i)
        rows.push_back(menu.List(i));
    return rows;
}

} // namespace testsupport

#include "framework/RectControl.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

// The coordinates are relative to the control's widget. sendEvent delivers directly instead of
// queueing, so the handlers of press and release have run when this returns.
void click(framework::RectControl& control, int x, int y)
{
    QWidget* w = control.widget();
    ASSERT_NE(w, nullptr);
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // The press may have closed the window that held the control.
    if (!control.widget())
        return;
    // The button that changed is the left one, while the set of buttons still held is already
    // empty; the press above names it in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control.widget(), &release);
}

void mouseEnter(framework::RectControl& control)
{
    QWidget* w = control.widget();
    ASSERT_NE(w, nullptr);
    const QPointF local(1, 1);
    // No real pointer moves: the widget is merely told of an entry at (1, 1).
    QEnterEvent enter(local, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &enter);
}

void mouseLeave(framework::RectControl& control)
{
    QWidget* w = control.widget();
    ASSERT_NE(w, nullptr);
    // Leaving carries no position in Qt, so a plain QEvent is enough.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

void pressKey(framework::RectControl& control, int qtKey, const std::string& text)
{
    QWidget* w = control.widget();
    ASSERT_NE(w, nullptr);
    // The key code and the typed text are independent in Qt: for a letter pass both, such as
    // Qt::Key_A with "a". No key release follows.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromStdString(text));
    QCoreApplication::sendEvent(w, &press);
}

} // namespace testsupport
