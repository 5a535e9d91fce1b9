#include "faults/StandinProcess.h"

#include <httplib.h>

#include <signal.h>

#include <fstream>
#include <thread>

namespace faults {
namespace {

constexpr const char* kControlVariable = "PLINTHWAY_STANDIN_CONTROL_URL";

// One "export NAME='value'" line of the stand-in's environment file.
bool readExport(const std::string& line, std::string& name, std::string& value)
{
    // The name lies between the prefix and the first equals sign, so a value may itself hold
    // further equals signs. Other lines are refused with name and value untouched.
    const std::string prefix = "export ";
    const auto eq = line.find('=');
    if (line.rfind(prefix, 0) != 0 || eq == std::string::npos)
        return false;
    name = line.substr(prefix.size(), eq - prefix.size());
    value.clear();
    const std::string quoted = line.substr(eq + 1);
    // Single quotes, a quote itself written as '\''.
    bool inQuotes = false;
    // Quotes only switch the mode and are dropped; a backslash counts as an escape outside them
    // alone. For 'it'\''s' the second quote closes, the backslash takes the third literally, and
    // the fourth reopens, which gives it's.
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '\'')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == '\\' && i + 1 < quoted.size())
            value += quoted[++i];
        else
            value += c;
    }
    return true;
}

} // namespace

std::string StandinProcess::start(const std::filesystem::path& executable, const std::filesystem::path& workDir,
                                  const std::string& seedJson)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An environment file left by an earlier run must go, since its mere existence ends the wait
    // below.
    fs::remove_all(workDir, ec);
    fs::create_directories(workDir / "data", ec);
    const fs::path seed = workDir / "seed.json";
    const fs::path envFile = workDir / "standin.env";
    // The temporary stream closes at the end of this statement, so the seed is written out before
    // the child starts.
    std::ofstream(seed) << seedJson;

    const std::string failed = process_.start({{executable.string(), "--seed", seed.string(), "--data",
                                                (workDir / "data").string(), "--control-port", "0", "--env-file",
                                                envFile.string()},
                                               {},
                                               workDir / "standin.log"});
    if (!failed.empty())
        return failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(envFile)) {
        // A child that dies early is reported at once with the end of its log, rather than after
        // the full minute.
        if (!process_.running())
            return "the stand-in ended at start: " + drive::ChildProcess::tail(process_.log(), 2000);
        if (std::chrono::steady_clock::now() > deadline)
            return "the stand-in did not listen within a minute";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(envFile);
    environment_.clear();
    std::string control;
    for (std::string line, name, value; std::getline(in, line);) {
        if (!readExport(line, name, value))
            continue;
        // The control address is kept out of environment(), so the program under test is not
        // handed it.
        if (name == kControlVariable)
            control = value;
        else
            environment_.emplace_back(name, value);
    }
    const std::string scheme = "http://";
    const auto colon = control.rfind(':');
    if (control.rfind(scheme, 0) != 0 || colon == std::string::npos)
        return "the stand-in named no control address";
    controlHost_ = control.substr(scheme.size(), colon - scheme.size());
    controlPort_ = std::atoi(control.c_str() + colon + 1);
    return {};
}

void StandinProcess::stop()
{
    if (!process_.running())
        return;
    process_.kill(SIGTERM);
}

std::string StandinProcess::send(const std::string& method, const std::string& path, const std::string& body) const
{
    httplib::Client client(controlHost_, controlPort_);
    client.set_read_timeout(30, 0);
    // Any method other than PUT goes out as a DELETE, and the body is then dropped.
    const auto reply = method == "PUT" ? client.Put(path, body, "application/json") : client.Delete(path);
    if (!reply)
        return "the stand-in's control did not answer " + method + " " + path;
    // Integer division accepts the whole 2xx range: 204 gives 2, 404 gives 4.
    if (reply->status / 100 != 2)
        return method + " " + path + ": " + std::to_string(reply->status) + " " + reply->body;
    return {};
}

std::string StandinProcess::setFaults(const std::string& planJson) const
{
    return send("PUT", "/faults", planJson);
}

std::string StandinProcess::clearFaults() const
{
    return send("DELETE", "/faults", {});
}

std::string StandinProcess::setReplyDelay(std::chrono::milliseconds delay) const
{
    return send("PUT", "/reply-delay", std::to_string(delay.count()));
}

std::string StandinProcess::setServiceUp(bool up) const
{
    return send("PUT", "/service", up ? "up" : "down");
}

ServiceState StandinProcess::state() const
{
    ServiceState state;
    httplib::Client client(controlHost_, controlPort_);
    client.set_read_timeout(30, 0);
    const auto reply = client.Get("/state");
    if (!reply || reply->status != 200) {
        state.error = "the stand-in's control did not report its state";
        return state;
    }
    // With exceptions turned off, a malformed body yields a discarded value, which is tested next.
    const nlohmann::json json = nlohmann::json::parse(reply->body, nullptr, false);
    if (json.is_discarded()) {
        state.error = "the stand-in's state does not parse";
        return state;
    }
    // Repeats add up under one key, so a file name registered twice reads 2; that is how doubles
    // become visible. Objects are told apart by size alone, so equal sizes share one count.
    for (const auto& r : json.at("registrations"))
        ++state.registrationsByFile[r.at("fileName").get<std::string>()];
    for (const auto& o : json.at("objects"))
        ++state.objectsBySize[o.at("size").get<std::uint64_t>()];
    state.issuedNames = json.value("issuedNames", std::size_t{0});
    state.faultsMet = json.at("faultsMet");
    state.stallsHeldFor = std::chrono::milliseconds(json.at("stallsHeldForMs").get<long>());
    // Set last, so that the early returns above leave ok false.
    state.ok = true;
    return state;
}

} // namespace faults
