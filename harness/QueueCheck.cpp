/*
 * Reads an upload queue file back and compares its entries with the images of the upload and with
 * the service's registration counts, sorting what disagrees into lists. The static factory does
 * all the reading and fills the lists, and the other method only turns them into one line of text.
 * Image paths are compared as exact strings, while registrations are looked up by file name alone.
 */
#include "harness/QueueCheck.h"

#include "framework/Text.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace drive {
namespace {

// Shows at most five paths but gives the full count: seven paths end as "what (7): a b c d e ...;
// ". An empty list gives an empty string, so callers can join the results without checks.
std::string listed(const char* what, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return {};
    std::string text = std::string(what) + " (" + std::to_string(paths.size()) + "):";
    for (std::size_t i = 0; i < paths.size() && i < 5; ++i)
        text += " " + paths[i];
    return text + (paths.size() > 5 ? " ...; " : "; ");
}

} // namespace

QueueCheck QueueCheck::of(const std::filesystem::path& queueFile, const std::vector<std::string>& images,
                          const std::map<std::string, int>& registrations)
{
    QueueCheck check;
    std::ifstream in(queueFile, std::ios::binary);
    // A file that cannot be opened yields no text, so every unregistered image then lands in
    // `lost`; problems() reports just the missing file.
    check.exists = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();

    // A multiset keeps repeats, so count() below tells how often a path is listed.
    std::multiset<std::string> queued;
    for (const auto& line : framework::SplitLines(text.str())) {
        // A line that a removal in place left names no image.
        if (line.empty() || UploadQueueFile::isRemovedInPlace(line))
            continue;
        if (const auto entry = UploadQueueFile::parse(line)) {
            check.entries.push_back(*entry);
            queued.insert(entry->imagePath);
        } else {
            check.unreadableLines.push_back(line);
        }
    }
    const std::set<std::string> known(images.begin(), images.end());
    for (const auto& path : images) {
        const auto found = registrations.find(std::filesystem::path(path).filename().string());
        const bool registered = found != registrations.end() && found->second > 0;
        const std::size_t times = queued.count(path);
        if (times > 1)
            check.listedTwice.push_back(path);
        // The two remaining cases are the wanted ones: registered and gone from the queue, or
        // unregistered and listed. A registered image listed twice lands in both `listedTwice` and
        // `stale`.
        if (!registered && times == 0)
            check.lost.push_back(path);
        else if (registered && times > 0)
            check.stale.push_back(path);
    }
    // Going through a set names a foreign path once, however often the queue repeats it.
    for (const auto& path : std::set<std::string>(queued.begin(), queued.end()))
        if (!known.count(path))
            check.foreign.push_back(path);
    return check;
}

std::string QueueCheck::problems(std::size_t staleAllowed) const
{
    if (!exists)
        return "the queue file is missing";
    std::string text;
    text += listed("unreadable lines", unreadableLines);
    text += listed("unregistered images not listed", lost);
    text += listed("images listed twice", listedTwice);
    text += listed("paths of no image of the upload", foreign);
    if (stale.size() > staleAllowed)
        text += listed("registered images still listed", stale);
    return text;
}

} // namespace drive
