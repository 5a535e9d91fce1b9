#include "standin/FaultPlan.h"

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

void FaultPlan::inject(const std::string& path, Fault fault, int count)
{
    if (count <= 0)
        return;
    std::lock_guard lock(mutex_);
    queues_[path].push_back(Queued{std::move(fault), count});
}

std::optional<Fault> FaultPlan::take(const std::string& path)
{
    std::lock_guard lock(mutex_);
    const auto it = queues_.find(path);
    if (it == queues_.end() || it->second.empty()) {
        const auto random = random_.find(path);
        if (random == random_.end() || random->second.faults.empty())
            return std::nullopt;
        Random& plan = random->second;
        if (std::uniform_real_distribution<double>(0.0, 1.0)(plan.engine) >= plan.share)
            return std::nullopt;
        ++plan.drawn;
        return plan.faults[std::uniform_int_distribution<std::size_t>(0, plan.faults.size() - 1)(plan.engine)];
    }
    auto& front = it->second.front();
    Fault fault = front.fault;
    if (--front.remaining <= 0)
        it->second.pop_front();
    if (it->second.empty())
        queues_.erase(it);
    return fault;
}

int FaultPlan::pending(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = queues_.find(path);
    if (it == queues_.end())
        return 0;
    return std::accumulate(it->second.begin(), it->second.end(), 0,
                           [](int sum, const Queued& q) { return sum + q.remaining; });
}

void FaultPlan::setRandom(const std::string& path, double share, std::vector<Fault> faults, std::uint32_t seed)
{
    std::lock_guard lock(mutex_);
    random_[path] = Random{share, std::move(faults), std::mt19937(seed), 0};
}

int FaultPlan::randomFaultsDrawn(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = random_.find(path);
    return it == random_.end() ? 0 : it->second.drawn;
}

void FaultPlan::clear()
{
    std::lock_guard lock(mutex_);
    queues_.clear();
    random_.clear();
    replyDelay_ = std::chrono::milliseconds{0};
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
