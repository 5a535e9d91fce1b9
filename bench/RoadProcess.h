#pragma once

#include "harness/ImageGenerator.h"
#include "bench/RunResult.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Runs plinthway-road in a child process against the stand-in and
// turns its report into a RunResult. The child is the program alone, so its
// peak memory is the program's and not the stand-in's or the floor's.
class RoadProcess final {
public:
    struct Setup final {
        std::filesystem::path executable;
        std::filesystem::path workDir;  // the child's home, list, report and log go here
        std::filesystem::path resources;
        std::vector<std::pair<std::string, std::string>> environment;
        std::chrono::seconds timeLimit{600};
        // The images are queued from an earlier session over this many image
        // categories and resumed after the login.
        int resumeJobs = 0;
    };

    explicit RoadProcess(Setup setup);
    RoadProcess(const RoadProcess&) = delete;
    RoadProcess& operator=(const RoadProcess&) = delete;

    RunResult run(const std::vector<drive::GeneratedImage>& images);

private:
    Setup setup_;
};

} // namespace bench
