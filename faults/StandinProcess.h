#pragma once

#include "harness/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace faults {

// What the service holds, as its control listener reports it.
struct ServiceState final {
    bool ok = false;
    std::string error;
    std::map<std::string, int> registrationsByFile;  // by the registered file name
    std::map<std::uint64_t, int> objectsBySize;      // stored objects, by size
    std::size_t issuedNames = 0;                     // unique names handed out so far
    nlohmann::json faultsMet;
    std::chrono::milliseconds stallsHeldFor{0};
};

// plinthway-standin in a process of its own, seeded with one account, and
// steered through its control listener.
class StandinProcess final {
public:
    StandinProcess() = default;
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // Empty when it listens; else why not.
    std::string start(const std::filesystem::path& executable, const std::filesystem::path& workDir,
                      const std::string& seedJson);
    void stop();

    // The settings' variables that point the program at it.
    const std::vector<std::pair<std::string, std::string>>& environment() const { return environment_; }

    ServiceState state() const;
    // A plan of odds (see plinthway-standin --help); empty when it applied.
    std::string setFaults(const std::string& planJson) const;
    std::string clearFaults() const;
    std::string setReplyDelay(std::chrono::milliseconds delay) const;
    // Down: connections to the service are refused; up: it listens again.
    std::string setServiceUp(bool up) const;

private:
    std::string send(const std::string& method, const std::string& path, const std::string& body) const;

    drive::ChildProcess process_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::string controlHost_;
    int controlPort_ = 0;
};

} // namespace faults
