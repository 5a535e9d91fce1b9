/*
 * Keeps the header lines in one vector of name and value pairs and answers each lookup by scanning
 * it from the front. Lookups by name share one comparison, while access by index reads the pairs
 * directly, so repeated headers stay reachable one by one.
 */
#include "framework/InternetHeaders.h"

#include <algorithm>

namespace framework {
namespace {

bool sameName(const std::string& a, const std::string& b)
{
    // Folds only A to Z, whatever the locale: "ETag" equals "etag", while other bytes must match
    // exactly.
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

} // namespace

void InternetHeaders::append(std::string name, std::string value)
{
    entries_.emplace_back(std::move(name), std::move(value));
}

std::string InternetHeaders::value(const std::string& name) const
{
    for (const auto& [key, text] : entries_) {
        if (sameName(key, name))
            return text;
    }
    // A missing header and one with an empty value look alike here; contains() tells them apart.
    return {};
}

bool InternetHeaders::contains(const std::string& name) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return sameName(entry.first, name); });
}

std::string InternetHeaders::name(int index) const
{
    return (index >= 0 && index < count()) ? entries_[static_cast<std::size_t>(index)].first : std::string();
}

std::string InternetHeaders::valueAt(int index) const
{
    return (index >= 0 && index < count()) ? entries_[static_cast<std::size_t>(index)].second : std::string();
}

} // namespace framework
