#include "framework/Runtime.h"

#include "framework/Application.h"
#include "framework/RewriteQueue.h"
#include "framework/private/HttpConnectionPool.h"
#include "framework/private/PluginRegistry.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace framework {

namespace {

struct RuntimeState {
    std::unique_ptr<QApplication> app;
    std::vector<std::string> classes;
    std::vector<std::string> loaded;
    Runtime::ExceptionHook hook;
};

RuntimeState& state()
{
    static RuntimeState s;
    return s;
}

std::atomic<bool> loopRunning{false};

// The platform ends the process with exit() from inside the event loop when
// it loses its display. The exit handlers would then tear down the windows,
// the application object and the platform in no order that works; instead,
// once what was asked of the files is on disk, the process ends here, before
// any of them runs (and before any connection's thread could free its TLS
// state under them).
void endFromInsideLoop()
{
    if (!loopRunning)
        return;
    RewriteQueue::waitUntilWritten();
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace

void Runtime::initialize(int& argc, char** argv)
{
    // A write to a connection the server has closed (a kept-alive one it
    // dropped while idle, say) must fail as that request's error, never end
    // the program: the TLS library writes with plain write(), which raises
    // SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The program's memory holds the password: it leaves no core dump, and
    // no other process of the user may attach to it and read it. (Not kept
    // across an exec: what the program opens for the user is left as it is.)
    ::prctl(PR_SET_DUMPABLE, 0);
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
    if (!QCoreApplication::instance())
        state().app = std::make_unique<QApplication>(argc, argv);
    // The framework decides when the program quits, not Qt's window counting.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool Runtime::isInitialized()
{
    return QCoreApplication::instance() != nullptr;
}

void Runtime::registerClass(const std::string& className)
{
    auto& classes = state().classes;
    if (std::find(classes.begin(), classes.end(), className) == classes.end())
        classes.push_back(className);
}

const std::vector<std::string>& Runtime::registeredClasses()
{
    return state().classes;
}

void Runtime::installExceptionHook(ExceptionHook hook)
{
    state().hook = std::move(hook);
}

void Runtime::runGuarded(const std::function<void(void*)>& routine, void* argument)
{
    if (state().hook)
        state().hook(routine, argument);
    else if (routine)
        routine(argument);
}

void Runtime::initializeExternalClasses()
{
}

bool Runtime::loadPlugin(const std::string& componentName)
{
    for (const auto& component : detail::builtInPlugins()) {
        if (component.name == componentName) {
            if (!isPluginLoaded(componentName))
                state().loaded.push_back(componentName);
            return true;
        }
    }
    return false;
}

bool Runtime::isPluginLoaded(const std::string& componentName)
{
    const auto& loaded = state().loaded;
    return std::find(loaded.begin(), loaded.end(), componentName) != loaded.end();
}

const std::vector<std::string>& Runtime::availablePlugins()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& component : detail::builtInPlugins())
            result.push_back(component.name);
        return result;
    }();
    return names;
}

std::any Runtime::lookupPluginFunction(const std::string& signature)
{
    for (const auto& component : detail::builtInPlugins()) {
        if (!isPluginLoaded(component.name))
            continue;
        auto it = component.functions.find(signature);
        if (it != component.functions.end())
            return it->second;
    }
    return {};
}

void Runtime::initializeFramework(const std::function<void()>& defaultWindowCallback)
{
    if (defaultWindowCallback)
        defaultWindowCallback();
}

int Runtime::runEventLoop()
{
    if (Application::isQuitting())
        return 0;
    static std::once_flag hookInstalled;
    std::call_once(hookInstalled, [] {
        // The writer exists before the hook, so it is still there when the hook runs.
        RewriteQueue::waitUntilWritten();
        std::atexit(endFromInsideLoop);
    });
    loopRunning = true;
    const int code = QCoreApplication::exec();
    loopRunning = false;
    return code;
}

int Runtime::shutdown()
{
    // Every change asked of a file is on disk before the program ends.
    RewriteQueue::waitUntilWritten();
    // No connection's thread outlives the platform or the TLS library.
    detail::closeHttpConnections();
    state().loaded.clear();
    state().app.reset();
    return 0;
}

} // namespace framework
