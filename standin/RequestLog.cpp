/*
 * Holds the received requests in memory in order of arrival, with secret values replaced before an
 * entry is stored. One mutex guards the list, and readers get copies that later changes do not
 * touch. The index handed out by append also counts entries already cleared, so a status that
 * arrives after a clear cannot land on a different request.
 */
#include "standin/RequestLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace standin {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char may hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Query parameters, form fields and headers whose values are secrets.
constexpr std::array<std::string_view, 8> kSecretNames = {
    "login_password", "password", "policy", "signature", "authorization", "proxy-authorization", "cookie", "set-cookie",
};

} // namespace

std::size_t RequestLog::append(LoggedRequest entry)
{
    // The entry still belongs to the calling thread alone, so this work is done before taking the
    // lock.
    entry.query = redact(std::move(entry.query));
    entry.headers = redact(std::move(entry.headers));
    entry.form = redact(std::move(entry.form));
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    return cleared_ + entries_.size() - 1;
}

void RequestLog::setStatus(std::size_t index, int status)
{
    std::lock_guard lock(mutex_);
    // With 3 entries cleared, the next append returns 3 and is found in slot 0. Index 2 belongs to
    // a cleared entry and is ignored.
    if (index >= cleared_ && index - cleared_ < entries_.size())
        entries_[index - cleared_].status = status;
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<LoggedRequest> RequestLog::entriesFor(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<LoggedRequest> out;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
                 [&](const LoggedRequest& e) { return e.path == path; });
    return out;
}

std::size_t RequestLog::count(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LoggedRequest& e) { return e.path == path; }));
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    cleared_ += entries_.size();
    entries_.clear();
}

bool RequestLog::isSecretName(const std::string& name)
{
    return std::any_of(kSecretNames.begin(), kSecretNames.end(),
                       [&](std::string_view secret) { return equalsIgnoringCase(secret, name); });
}

NamedValues RequestLog::redact(NamedValues values)
{
    for (auto& [name, value] : values) {
        // Names must match in full, apart from case. The name and its position are kept, and just
        // the value is replaced.
        if (isSecretName(name))
            value = kRedacted;
    }
    return values;
}

} // namespace standin
