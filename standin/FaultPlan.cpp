/*
 * Decides which fault, if any, a request for a path meets. take serves explicitly queued faults
 * first and draws from the path's odds only when none are queued. Odds come from setOdds or from a
 * JSON plan, and each path has its own random generator and counters. One mutex guards the queues,
 * odds, stall end and reply delay, so public calls may come from different threads.
 */
#include "standin/FaultPlan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numeric>
#include <utility>

namespace standin {

Fault Fault::withStatus(int status, std::string body)
{
    Fault f;
    f.kind = Kind::Status;
    f.status = status;
    f.body = std::move(body);
    return f;
}

Fault Fault::delayed(std::chrono::milliseconds delay)
{
    Fault f;
    f.kind = Kind::Delay;
    f.delay = delay;
    return f;
}

Fault Fault::closeBeforeHeaders()
{
    Fault f;
    f.kind = Kind::CloseBeforeHeaders;
    return f;
}

Fault Fault::closeAfterHeaders()
{
    Fault f;
    f.kind = Kind::CloseAfterHeaders;
    return f;
}

// The delay field changes meaning with the kind: here it is the pause between bytes, in noAnswer
// the time the connection is held, in delayed the wait before the reply.
Fault Fault::slowBody(std::chrono::milliseconds perByte)
{
    Fault f;
    f.kind = Kind::SlowBody;
    f.delay = perByte;
    return f;
}

Fault Fault::noAnswer(std::chrono::milliseconds hold)
{
    Fault f;
    f.kind = Kind::NoAnswer;
    f.delay = hold;
    return f;
}

Fault Fault::statusAfterService(int status)
{
    Fault f;
    f.kind = Kind::StatusAfterService;
    f.status = status;
    return f;
}

Fault Fault::held()
{
    Fault f;
    f.kind = Kind::Held;
    return f;
}

// A count of zero or less queues nothing. Repeated calls for one path add entries behind the
// earlier ones.
void FaultPlan::inject(const std::string& path, Fault fault, int count)
{
    if (count <= 0)
        return;
    std::lock_guard lock(mutex_);
    queues_[path].push_back(Queued{std::move(fault), count});
}

namespace {

// FNV-1a, so that a path's generator starts alike in every build.
std::uint64_t pathHash(const std::string& path)
{
    // Hashing the path by hand matters because std::hash may differ between libraries, which would
    // change the draws for the same seed.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

// The caller must hold mutex_, since this changes the generator, the counters and stallsEnd_. One
// roll is compared with the odds laid end to end. With closeBeforeHeaders and closeAfterHeaders
// both 0.02, a roll of 0.03 leaves 0.01 after the first subtraction and goes below zero at the
// second, so the headers are sent and then the connection drops. A roll that outlasts all the odds
// means normal service.
std::optional<Fault> FaultPlan::drawLocked(Drawn& drawn)
{
    ++drawn.met.requests;
    const FaultOdds& odds = drawn.odds;
    double roll = std::uniform_real_distribution<double>(0.0, 1.0)(drawn.random);
    if ((roll -= odds.closeBeforeHeaders) < 0) {
        ++drawn.met.closeBeforeHeaders;
        return Fault::closeBeforeHeaders();
    }
    if ((roll -= odds.closeAfterHeaders) < 0) {
        ++drawn.met.closeAfterHeaders;
        return Fault::closeAfterHeaders();
    }
    if ((roll -= odds.status) < 0) {
        ++drawn.met.status;
        return Fault::withStatus(odds.statusCode);
    }
    if ((roll -= odds.stall) < 0) {
        ++drawn.met.stall;
        // Only the latest end is kept: a short stall drawn after a long one must not bring the end
        // forward.
        stallsEnd_ = std::max(stallsEnd_, std::chrono::steady_clock::now() + odds.stallFor);
        return Fault::delayed(odds.stallFor);
    }
    if ((roll -= odds.slowBody) < 0) {
        ++drawn.met.slowBody;
        return Fault::slowBody(odds.perByte);
    }
    return std::nullopt;
}

std::optional<Fault> FaultPlan::take(const std::string& path)
{
    std::lock_guard lock(mutex_);
    const auto it = queues_.find(path);
    if (it == queues_.end() || it->second.empty()) {
        // Requests claimed by a queued fault never reach this draw, so they neither advance the
        // generator nor count in faultsMet.
        const auto drawn = odds_.find(path);
        return drawn == odds_.end() ? std::nullopt : drawLocked(drawn->second);
    }
    auto& front = it->second.front();
    // The fault is copied because pop_front may destroy the entry that front refers to.
    Fault fault = front.fault;
    // An entry injected with a count of 2 goes to 1 on the first request and is removed on the
    // second.
    if (--front.remaining <= 0)
        it->second.pop_front();
    if (it->second.empty())
        queues_.erase(it);
    return fault;
}

// Sums the uses left in the queue, so entries with counts 2 and 1 give 3. Faults that the odds may
// still cause are not included.
int FaultPlan::pending(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = queues_.find(path);
    if (it == queues_.end())
        return 0;
    return std::accumulate(it->second.begin(), it->second.end(), 0,
                           [](int sum, const Queued& q) { return sum + q.remaining; });
}

// The faultsMet counters go with the odds, so read them before clearing. stallsEnd_ is left alone
// because replies already stalled are still waiting.
void FaultPlan::clear()
{
    std::lock_guard lock(mutex_);
    queues_.clear();
    odds_.clear();
    replyDelay_ = std::chrono::milliseconds{0};
}

void FaultPlan::setOdds(const std::string& path, const FaultOdds& odds, std::uint64_t seed)
{
    std::lock_guard lock(mutex_);
    // Setting a path's odds again restarts its generator and zeroes its counters. Mixing in the
    // path hash gives paths that share a seed different sequences.
    odds_[path] = Drawn{odds, std::mt19937_64(seed ^ pathHash(path)), {}};
}

std::map<std::string, FaultsMet> FaultPlan::faultsMet() const
{
    std::lock_guard lock(mutex_);
    std::map<std::string, FaultsMet> out;
    for (const auto& [path, drawn] : odds_)
        out[path] = drawn.met;
    return out;
}

std::chrono::milliseconds FaultPlan::stallsHeldFor() const
{
    std::lock_guard lock(mutex_);
    const auto left = stallsEnd_ - std::chrono::steady_clock::now();
    // Rounding up keeps a wait of 0.4 ms from being reported as 0 while the stall still runs. An
    // end already past gives a negative span, which becomes 0.
    return std::max(std::chrono::milliseconds{0}, std::chrono::ceil<std::chrono::milliseconds>(left));
}

std::string FaultPlan::applyOddsPlan(const std::string& json)
{
    // With exceptions turned off, bad JSON comes back as a discarded value instead of being
    // thrown.
    const nlohmann::json plan = nlohmann::json::parse(json, nullptr, false);
    if (plan.is_discarded() || !plan.is_object())
        return "the fault plan is not a JSON object";
    const auto seed = plan.find("seed");
    // The parser stores a negative or fractional number as another type, so -1 and 1.5 are both
    // refused here. A missing seed is allowed and counts as 0.
    if (seed != plan.end() && !seed->is_number_unsigned())
        return "\"seed\" must be a number of zero or more";
    const auto paths = plan.find("paths");
    if (paths == plan.end() || !paths->is_object())
        return "the fault plan needs \"paths\", an object of odds by path";

    // Entries are collected here first, so an error in a later path returns before any current
    // odds are changed.
    std::map<std::string, FaultOdds> parsed;
    for (const auto& [path, entry] : paths->items()) {
        if (!entry.is_object())
            return "the odds of " + path + " are not an object";
        FaultOdds odds;
        for (const auto& [name, value] : entry.items()) {
            if (!value.is_number() || value.get<double>() < 0)
                return name + " of " + path + " must be a number of zero or more";
            const double number = value.get<double>();
            // Fractions are cut off: 20.9 becomes 20 ms.
            const auto milliseconds = std::chrono::milliseconds(static_cast<long>(number));
            if (name == "closeBeforeHeaders") odds.closeBeforeHeaders = number;
            else if (name == "closeAfterHeaders") odds.closeAfterHeaders = number;
            else if (name == "status") odds.status = number;
            else if (name == "statusCode") odds.statusCode = static_cast<int>(number);
            else if (name == "stall") odds.stall = number;
            else if (name == "stallMs") odds.stallFor = milliseconds;
            else if (name == "slowBody") odds.slowBody = number;
            else if (name == "slowBodyMsPerByte") odds.perByte = milliseconds;
            else return "unknown odds " + name + " of " + path;
        }
        // The five odds share one roll between 0 and 1, so a total above 1 would leave the last
        // kinds less than their stated share.
        const double total = odds.closeBeforeHeaders + odds.closeAfterHeaders + odds.status + odds.stall + odds.slowBody;
        if (total > 1)
            return "the odds of " + path + " add up to more than 1";
        if (odds.statusCode < 100 || odds.statusCode > 599)
            return "statusCode of " + path + " is not an HTTP status";
        parsed[path] = odds;
    }

    const std::uint64_t seedValue = seed == plan.end() ? 0 : seed->get<std::uint64_t>();
    std::lock_guard lock(mutex_);
    // Paths that the new plan does not name lose their odds and counters. Queued faults and the
    // reply delay are kept.
    odds_.clear();
    for (const auto& [path, odds] : parsed)
        odds_[path] = Drawn{odds, std::mt19937_64(seedValue ^ pathHash(path)), {}};
    return {};
}

void FaultPlan::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

std::chrono::milliseconds FaultPlan::replyDelay() const
{
    std::lock_guard lock(mutex_);
    return replyDelay_;
}

} // namespace standin
