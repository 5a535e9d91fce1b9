#pragma once

#include "standin/StandinServer.h"

#include <memory>
#include <string>

namespace standin {

// A plain listener on loopback beside the service's, for a driver that runs
// the stand-in in a process of its own and has to see what the service holds
// and steer its faults. The service's own paths know nothing of it.
//   GET    /state        the registrations, the stored objects, the issued
//                        names, the faults met and how long drawn stalls
//                        still hold replies back, as JSON
//   PUT    /faults       a plan of odds (FaultPlan::applyOddsPlan's JSON);
//                        400 with the reason when it does not apply
//   DELETE /faults       no faults and no reply delay from now on
//   PUT    /reply-delay  the body is the delay before every reply, in ms
//   PUT    /service      "down": the service's listeners close, so that
//                        connections are refused; "up": they listen again
//                        on the same ports, with everything they held
class StandinControl final {
public:
    explicit StandinControl(StandinServer& server);
    ~StandinControl();
    StandinControl(const StandinControl&) = delete;
    StandinControl& operator=(const StandinControl&) = delete;

    // Listens on 127.0.0.1:`port` (0: any free port).
    StartResult start(int port);
    void stop();
    std::string url() const;  // http://127.0.0.1:PORT

    static std::string stateJson(StandinServer& server);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
