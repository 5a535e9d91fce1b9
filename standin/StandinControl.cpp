#include "standin/StandinControl.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace standin {

struct StandinControl::Impl {
    explicit Impl(StandinServer& s) : server(s) {}

    StandinServer& server;
    httplib::Server http;
    std::thread thread;
    int port = 0;
};

StandinControl::StandinControl(StandinServer& server) : impl_(std::make_unique<Impl>(server)) {}

StandinControl::~StandinControl()
{
    // Destroying a thread that is still joinable would end the program, so it is joined first.
    stop();
}

std::string StandinControl::stateJson(StandinServer& server)
{
    nlohmann::json registrations = nlohmann::json::array();
    // The parts of the state are fetched by separate calls, so a request handled in between may
    // show in one part and not in another.
    for (const auto& r : server.model().registrations())
        registrations.push_back({{"fileName", r.fileName},
                                 {"newName", r.newName},
                                 {"eventId", r.eventId},
                                 {"collectionId", r.collectionId},
                                 {"categoryId", r.categoryId},
                                 {"fileSize", r.fileSize},
                                 {"objectKey", r.objectKey}});
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : server.objects().list())
        objects.push_back({{"key", o.key}, {"size", o.size}});
    nlohmann::json met = nlohmann::json::object();
    for (const auto& [path, m] : server.faults().faultsMet())
        met[path] = {{"requests", m.requests},
                     {"closeBeforeHeaders", m.closeBeforeHeaders},
                     {"closeAfterHeaders", m.closeAfterHeaders},
                     {"status", m.status},
                     {"stall", m.stall},
                     {"slowBody", m.slowBody}};
    const nlohmann::json state = {{"registrations", std::move(registrations)},
                                  {"objects", std::move(objects)},
                                  {"issuedNames", server.model().issuedNames().size()},
                                  {"faultsMet", std::move(met)},
                                  {"stallsHeldForMs", server.faults().stallsHeldFor().count()}};
    return state.dump();
}

StartResult StandinControl::start(int port)
{
    auto& http = impl_->http;
    StandinServer& server = impl_->server;
    http.Get("/state", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_content(stateJson(server), "application/json");
    });
    http.Put("/faults", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string error = server.faults().applyOddsPlan(req.body);
        // An empty string means the plan was accepted; otherwise the text goes back to the caller
        // as the reason.
        if (!error.empty()) {
            res.status = 400;
            res.set_content(error + "\n", "text/plain; charset=utf-8");
        } else {
            res.status = 204;
        }
    });
    http.Delete("/faults", [&server](const httplib::Request&, httplib::Response& res) {
        server.faults().clear();
        res.status = 204;
    });
    http.Put("/reply-delay", [&server](const httplib::Request& req, httplib::Response& res) {
        char* end = nullptr;
        const long ms = std::strtol(req.body.c_str(), &end, 10);
        // The end pointer must reach the terminator, so "250" passes while "250ms" stops at the
        // "m" and is refused. An empty body needs its own test, since strtol would leave the
        // pointer at the terminator and return 0.
        if (req.body.empty() || *end != '\0' || ms < 0) {
            res.status = 400;
            res.set_content("the body must be a number of milliseconds\n", "text/plain; charset=utf-8");
            return;
        }
        server.setReplyDelay(std::chrono::milliseconds(ms));
        res.status = 204;
    });
    http.Put("/service", [&server](const httplib::Request& req, httplib::Response& res) {
        if (req.body == "down") {
            server.stop();
            res.status = 204;
        } else if (req.body == "up") {
            // Asking for "up" while the server is running succeeds without starting it a second
            // time.
            const StartResult started = server.running() ? StartResult{true, {}} : server.start();
            res.status = started.ok ? 204 : 500;
            if (!started.ok)
                res.set_content(started.error + "\n", "text/plain; charset=utf-8");
        } else {
            res.status = 400;
            res.set_content("the body must be down or up\n", "text/plain; charset=utf-8");
        }
    });

    // Port 0 lets the system choose a free port, which is kept for url(). bind_to_port reports
    // only success or failure, so a failure is mapped to -1 to share the test below.
    impl_->port = port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (impl_->port <= 0)
        return {false, "cannot listen for control on 127.0.0.1:" + std::to_string(port)};
    // Listening blocks until the listener is stopped, hence the separate thread.
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waiting here means that a caller may send requests as soon as start succeeds. After a
    // timeout the thread is still joinable, so stop can end it.
    while (!http.is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return {false, "the control listener did not start"};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {true, {}};
}

void StandinControl::stop()
{
    // Covers a listener that never started and one already stopped, so stop may be called
    // repeatedly.
    if (!impl_->thread.joinable())
        return;
    // This makes the blocking listen call return; joining first would wait forever.
    impl_->http.stop();
    impl_->thread.join();
}

std::string StandinControl::url() const
{
    // The port is known only after start has bound it, so ask for the address after a successful
    // start.
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

} // namespace standin
