#pragma once

#include "jobs/UploadQueueFile.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace drive {

// The upload queue file of one upload held against what the service
// registered: it must parse, list every image of the upload not registered
// yet, once, and nothing else but, at most, images whose registration
// reached the service while the program did not hear of it.
struct QueueCheck final {
    bool exists = false;
    std::vector<UploadQueueFile::Entry> entries;
    std::vector<std::string> unreadableLines;
    std::vector<std::string> lost;         // unregistered images the queue does not list
    std::vector<std::string> stale;        // registered images it still lists
    std::vector<std::string> listedTwice;
    std::vector<std::string> foreign;      // paths that are not images of the upload

    // `registrations` counts the service's registrations by file name.
    static QueueCheck of(const std::filesystem::path& queueFile, const std::vector<std::string>& images,
                         const std::map<std::string, int>& registrations);

    bool parses() const { return exists && unreadableLines.empty(); }
    // Parses and lists exactly the unregistered images, plus at most `staleAllowed` registered ones.
    bool exact(std::size_t staleAllowed) const
    {
        return parses() && lost.empty() && listedTwice.empty() && foreign.empty() && stale.size() <= staleAllowed;
    }
    // What is wrong, for a message; empty when exact(staleAllowed).
    std::string problems(std::size_t staleAllowed) const;
};

} // namespace drive
