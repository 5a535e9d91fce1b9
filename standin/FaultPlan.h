#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace standin {

// What goes wrong with one request. With `Status` and `NoAnswer` the request
// never reaches the service (nothing changes in the model); with the others the
// service handles it and only its reply is delayed, slowed, lost or sent with
// another status.
struct Fault {
    enum class Kind {
        Status,              // answer `status` with `body` instead
        Delay,               // answer normally after `delay`
        CloseBeforeHeaders,  // drop the connection without a byte of the reply
        CloseAfterHeaders,   // send the status line and headers, then drop the connection
        SlowBody,            // send the body one byte at a time, `delay` between bytes
        NoAnswer,            // keep the connection open and silent for `delay` (0: until stop), then drop it
        StatusAfterService,  // the service answers as usual, but with `status` on its reply
        Held,                // answer normally once the test releases it (StandinServer::releaseHeld)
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
    static Fault statusAfterService(int status);
    static Fault held();
};

// The odds that one request of a path meets each kind of fault, drawn afresh
// for every request that no queued fault claims. The rest of the requests are
// served normally.
struct FaultOdds {
    double closeBeforeHeaders = 0;
    double closeAfterHeaders = 0;
    double status = 0;     // answered with `statusCode` and no body
    int statusCode = 500;
    double stall = 0;      // answered only after `stallFor`
    std::chrono::milliseconds stallFor{0};
    double slowBody = 0;   // the body trickled, `perByte` between bytes
    std::chrono::milliseconds perByte{0};
};

// How often the odds of one path struck, by kind.
struct FaultsMet {
    int requests = 0;  // requests the odds were drawn for
    int closeBeforeHeaders = 0;
    int closeAfterHeaders = 0;
    int status = 0;
    int stall = 0;
    int slowBody = 0;
};

// Faults queued per request path, each for a number of requests, then the
// path's odds, plus one delay before every reply. Thread-safe.
class FaultPlan final {
public:
    FaultPlan() = default;
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // The next `count` requests for `path` (after faults queued earlier for it) meet `fault`.
    void inject(const std::string& path, Fault fault, int count = 1);
    // The fault for this request of `path`, consuming one use of it.
    std::optional<Fault> take(const std::string& path);
    // Requests for `path` that will still meet a fault.
    int pending(const std::string& path) const;
    // Clears the queued faults, the odds and the reply delay.
    void clear();

    // Each path's draws come from a generator seeded with `seed` and the path,
    // so a plan repeats with its seed as far as the order of the requests does.
    void setOdds(const std::string& path, const FaultOdds& odds, std::uint64_t seed);
    std::map<std::string, FaultsMet> faultsMet() const;
    // How long the stalls drawn so far still hold their replies back (a clear
    // does not end them), for a driver that reads the service only after them.
    std::chrono::milliseconds stallsHeldFor() const;
    // A plan of odds as JSON text, e.g.
    //   {"seed": 7, "paths": {"/gallery/event_handler/newupload":
    //       {"closeBeforeHeaders": 0.02, "closeAfterHeaders": 0.02, "status": 0.01, "statusCode": 500,
    //        "stall": 0.01, "stallMs": 3000, "slowBody": 0.01, "slowBodyMsPerByte": 20}}}
    // replaces every path's odds. Returns what is wrong with the text; empty when it applied.
    std::string applyOddsPlan(const std::string& json);

    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;

private:
    struct Queued {
        Fault fault;
        int remaining = 0;
    };

    struct Drawn {
        FaultOdds odds;
        std::mt19937_64 random;
        FaultsMet met;
    };

    std::optional<Fault> drawLocked(Drawn& drawn);

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Queued>> queues_;
    std::map<std::string, Drawn> odds_;
    std::chrono::steady_clock::time_point stallsEnd_{};
    std::chrono::milliseconds replyDelay_{0};
};

} // namespace standin
