#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace standin {

// What goes wrong with one request. With `Status` and `NoAnswer` the request
// never reaches the service (nothing changes in the model); with the others the
// service handles it and only its reply is delayed, slowed or lost.
struct Fault {
    enum class Kind {
        Status,              // answer `status` with `body` instead
        Delay,               // answer normally after `delay`
        CloseBeforeHeaders,  // drop the connection without a byte of the reply
        CloseAfterHeaders,   // send the status line and headers, then drop the connection
        SlowBody,            // send the body one byte at a time, `delay` between bytes
        NoAnswer,            // keep the connection open and silent for `delay` (0: until stop), then drop it
    };

    Kind kind = Kind::Status;
    int status = 500;
    std::string body;
    std::chrono::milliseconds delay{0};

    static Fault withStatus(int status, std::string body = {});
    static Fault delayed(std::chrono::milliseconds delay);
    static Fault closeBeforeHeaders();
    static Fault closeAfterHeaders();
    static Fault slowBody(std::chrono::milliseconds perByte);
    static Fault noAnswer(std::chrono::milliseconds hold = std::chrono::milliseconds{0});
};

// Faults queued per request path, each for a number of requests, plus one
// delay before every reply. Thread-safe.
class FaultPlan final {
public:
    FaultPlan() = default;
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // The next `count` requests for `path` (after faults queued earlier for it) meet `fault`.
    void inject(const std::string& path, Fault fault, int count = 1);
    // The fault for this request of `path`, consuming one use of it.
    std::optional<Fault> take(const std::string& path);
    // Requests for `path` that will still meet a queued fault.
    int pending(const std::string& path) const;
    // Beyond the queued faults, each request for `path` meets, with the
    // chance `share` (0 to 1), one of `faults`, each as likely; the draws
    // follow from `seed`, so a run can be repeated.
    void setRandom(const std::string& path, double share, std::vector<Fault> faults, std::uint32_t seed);
    // The faults of a random plan so far, per path.
    int randomFaultsDrawn(const std::string& path) const;
    void clear();

    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;

private:
    struct Queued {
        Fault fault;
        int remaining = 0;
    };

    struct Random {
        double share = 0;
        std::vector<Fault> faults;
        std::mt19937 engine;
        int drawn = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Queued>> queues_;
    std::map<std::string, Random> random_;
    std::chrono::milliseconds replyDelay_{0};
};

} // namespace standin
