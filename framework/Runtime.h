#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {

class Application;

// The framework's start-up and shut-down operations, in the order a program
// calls them: initialize, registerClass (once per class), installExceptionHook,
// initializeExternalClasses, loadPlugin (per component), the plugin function
// table, registerApplication, initializeFramework, runEventLoop, shutdown.
class Runtime final {
public:
    Runtime() = delete;

    // Creates the platform's application; argc/argv belong to the platform
    // layer, the program itself reads no command line.
    static void initialize(int& argc, char** argv);
    static bool isInitialized();

    static void registerClass(const std::string& className);
    static const std::vector<std::string>& registeredClasses();

    using ExceptionHook = std::function<void(const std::function<void(void*)>& routine, void* argument)>;
    static void installExceptionHook(ExceptionHook hook);
    // Runs a routine through the installed hook (directly when there is none).
    static void runGuarded(const std::function<void(void*)>& routine, void* argument);

    static void initializeExternalClasses();

    // Loads a plugin component by name; false when no component has that name.
    static bool loadPlugin(const std::string& componentName);
    static bool isPluginLoaded(const std::string& componentName);
    static const std::vector<std::string>& availablePlugins();

    // Looks a function of a loaded component up by its signature text, e.g.
    // "EncodeURLComponent(Text As String) As String"; an empty std::any when
    // none is found. The value is a std::function of the function's type.
    static std::any lookupPluginFunction(const std::string& signature);

    static void initializeFramework(const std::function<void()>& defaultWindowCallback);
    // Runs until the application quits; returns the loop's exit code.
    static int runEventLoop();
    // Releases the platform; returns the process exit code.
    static int shutdown();
};

// A table of plugin functions, filled once by signature and called through
// its slots. A slot whose lookup failed stays empty: callers test it.
class PluginFunctionTable final {
public:
    explicit PluginFunctionTable(std::size_t slots) : slots_(slots) {}

    bool fill(std::size_t slot, const std::string& signature)
    {
        if (slot >= slots_.size())
            return false;
        slots_[slot] = Runtime::lookupPluginFunction(signature);
        return slots_[slot].has_value();
    }

    template <class Signature>
    std::function<Signature> get(std::size_t slot) const
    {
        if (slot >= slots_.size())
            return {};
        if (auto f = std::any_cast<std::function<Signature>>(&slots_[slot]))
            return *f;
        return {};
    }

    // Puts a function of that type into the slot directly (tests stand in
    // for a component this way).
    void replace(std::size_t slot, std::any function)
    {
        if (slot < slots_.size())
            slots_[slot] = std::move(function);
    }

    std::size_t size() const { return slots_.size(); }

private:
    std::vector<std::any> slots_;
};

} // namespace framework
