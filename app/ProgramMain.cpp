/*
 * Takes the program from its first call to its exit code. programMain registers the classes,
 * prepares the application, runs the event loop, and then lets go of the globals before the
 * framework shuts down. All preparation is finished before the framework is given the callback
 * that opens the login window, because that window relies on the menu bar and the application
 * object. A problem with the working folder is found during preparation, when no window exists
 * yet, so its text is kept until the first window can show it.
 */
#include "app/ProgramMain.h"

#include "framework/Application.h"
#include "framework/MenuItem.h"
#include "framework/MessageBox.h"
#include "framework/Runtime.h"
#include "framework/Settings.h"
#include "framework/Window.h"
#include "app/App.h"
#include "app/MainWindowMaker.h"
#include "common/MenuBar1.h"
#include "common/OpenWindows.h"
#include "common/QueueFiles.h"
#include "common/UploadFileTypes.h"
#include "app/WindowLogin.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The framework's classes, the component pack's and the program's own, each
// registered once.
const std::vector<std::string>& classList()
{
    static const std::vector<std::string> classes = {
        "Application", "Window", "MenuBar", "MenuItem", "QuitMenuItem", "Timer",
        "Label", "TextField", "CheckBox", "BevelButton", "PopupMenu", "Listbox",
        "ProgressBar", "ProgressWheel", "ScrollBar", "Canvas", "Line", "ContainerControl",
        "Picture", "Graphics", "FileType", "DragItem", "FolderItem", "TextInputStream",
        "TextOutputStream", "BinaryStream", "HTTPSocket", "HTTPSecureSocket", "InternetHeaders",
        "MessageDialog", "SelectFolderDialog",
        "OpenDialogPack", "OpenDialogFileTypePack", "SmoothResizePack", "BackgroundThreadPack",
        "App", "MenuBar1", "WindowLogin", "WindowUpload", "WindowFTPUpload", "CCFTPUpload",
        "WindowProgress", "UploadItem", "WindowForgot", "WindowAddEvent", "WindowAddCollection",
        "WindowAddCategory", "StaticTextLink", "CanvasRadioButton",
    };
    return classes;
}

// The framework's own components first, then the component pack's parts.
const std::vector<std::string>& pluginComponents()
{
    static const std::vector<std::string> components = {
        "AppearanceControls", "Cryptography", "InternetEncodings", "SSLSocket",
        "OpenDialogPack", "SmoothResizePack", "BackgroundThreadPack",
    };
    return components;
}

struct PluginFunction {
    PluginSlot slot;
    const char* signature;
};

// Each row ties a slot to the declaration it is filled with. The slots index a table of
// PluginSlotCount entries.
const PluginFunction pluginFunctionList[] = {
    {SlotEncodeURLComponent, "EncodeURLComponent(Text As String) As String"},
    {SlotOpenDialogShowDialog, "OpenDialogPack.ShowDialog()"},
    {SlotSmoothResize, "SmoothResizePack(w As Window, Width As Integer, Height As Integer)"},
};

// Code that runs while the object is destroyed, and looks at the same global, finds null instead
// of an object that is half gone.
template <class T>
void release(std::shared_ptr<T>& global)
{
    // Moving out leaves the global empty before the reference goes.
    auto held = std::move(global);
}

} // namespace

void registerClasses()
{
    for (const auto& name : classList())
        framework::Runtime::registerClass(name);
}

namespace {

// Empty means no problem. It is returned by reference because initializeModules writes it and
// openDefaultWindow takes the text out.
std::string& workingFolderProblem()
{
    static std::string text;
    return text;
}

} // namespace

void initializeModules()
{
    initializeUploadFileTypes();
    // Before any window reads the remembered login or the queue from it.
    workingFolderProblem() = QueueFiles::makeDocumentsFolder();
    // The second step runs only when the first reported nothing, so the user is told the first
    // cause and not a failure that follows from it.
    if (workingFolderProblem().empty())
        workingFolderProblem() = QueueFiles::secureWorkingFolder();
}

void createApplicationObject()
{
    // The menu bar is set before registration, so whoever gets the object from App::Instance finds
    // the menu bar already there.
    auto app = std::make_shared<App>();
    app->setMenuBar(MenuBar1::ImplicitInstance());
    framework::Application::registerApplication(app);
}

// Needs createApplicationObject to have run; without an application or a menu bar it does nothing.
// A menu item that is not found is skipped and the other is still connected.
void installMenuHandlers()
{
    auto app = App::Instance();
    if (!app || !app->menuBar())
        return;
    // The application holds the menu bar, which holds the items and their handlers. A strong
    // reference in a handler would close that circle and keep the application alive for ever.
    std::weak_ptr<App> weak = app;
    if (auto item = app->menuBar()->findItem("FileClearQueue")) {
        item->AddHandler([weak] {
            auto self = weak.lock();
            return self ? self->FileClearQueue_Action() : false;
        });
    }
    if (auto item = app->menuBar()->findItem("FileLoginToVenmarchPlinthway")) {
        item->AddHandler([weak] {
            auto self = weak.lock();
            return self ? self->FileLoginToVenmarchPlinthway_Action() : false;
        });
    }
}

void initializeApplication()
{
    framework::Runtime::initializeExternalClasses();

    // A component or function that is missing leaves its slot empty; the
    // callers test their slot.
    for (const auto& component : pluginComponents())
        framework::Runtime::loadPlugin(component);
    auto table = std::make_unique<framework::PluginFunctionTable>(PluginSlotCount);
    for (const auto& function : pluginFunctionList)
        table->fill(function.slot, function.signature);
    // The table is handed over complete; `table` is null after the move.
    installPluginFunctions(std::move(table));
    // Must come before the first WindowUpload is made, since the window's parts come from this
    // maker.
    installMainWindowMaker();

    initializeModules();
    createApplicationObject();
    installMenuHandlers();
}

void openDefaultWindow()
{
    // The password and the images never go to another computer in clear:
    // no window asks for the password then, and the program ends.
    if (const auto plain = framework::Settings::current().plainEndpointOfAnotherHost()) {
        framework::MessageBox::Show(
            "Venmarch Plinthway Uploader cannot start: the setting " + plain->variable + " is the plain http:// address \""
            + plain->value + "\", over which your password and images would travel unencrypted to another computer. "
                             "Set it to an https:// address (plain http:// serves only this computer itself) and "
                             "start the program again.");
        // The return has to follow the request to quit, or the login window would still be created
        // below.
        framework::Application::Quit();
        return;
    }
    // The open window keeps itself alive; this reference is not needed.
    (void)framework::Window::ImplicitInstance<WindowLogin>();
    // Told once, over the first window.
    if (const auto problem = std::exchange(workingFolderProblem(), {}); !problem.empty())
        framework::MessageBox::Show(problem);
}

void defaultWindowCallback()
{
    openDefaultWindow();
}

int startApplication()
{
    framework::Runtime::installExceptionHook(
        [](const std::function<void(void*)>& routine, void* argument) {
            if (routine)
                routine(argument);
        });
    initializeApplication();
    framework::Runtime::initializeFramework(defaultWindowCallback);
    return framework::Runtime::runEventLoop();
}

// Runs once the event loop has ended. Left alone, these references would last until static
// destruction, after the framework has shut down.
void releaseGlobals()
{
    MenuBar1::releaseImplicitInstance();
    releaseUploadFileTypes();
    release(activeFTPUploadWindow);
    release(activeLoginWindow);
    release(activeProgressWindow);
    release(activeUploadWindow);
}

int programMain(int argc, char** argv)
{
    framework::Runtime::initialize(argc, argv);
    registerClasses();
    startApplication();
    releaseGlobals();
    // The application object goes with the framework, before the platform.
    framework::Application::unregisterApplication();
    return framework::Runtime::shutdown();
}
