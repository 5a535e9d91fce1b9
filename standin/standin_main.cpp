// plinthway-standin: the stand-in service on this machine's loopback, for the demo.

#include "standin/StandinControl.h"
#include "standin/StandinServer.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Turns the command line into StandinOptions, starts the server and, if asked, a control listener
// beside it, prints where both can be reached, and then sleeps until a stop signal arrives. The
// order matters: the signals are blocked before the server exists, the delay and the faults are
// set before any address is printed, and the environment file is written last, so its appearance
// tells a driver that everything is listening. The exit status is 2 for a bad argument or fault
// plan, 1 when starting or writing fails, and 0 after a signal or the help text.
constexpr std::string_view kUsage = R"(Usage: plinthway-standin [options]

Runs a stand-in of the Venmarch Plinthway service on 127.0.0.1 until it is
interrupted (Ctrl+C or SIGTERM): the web endpoint ("/gallery/..."), the storage
endpoint (form posts to "/"), the installer download ("/plugins/...") and the
site pages. Every path is served on a plain HTTP port and on a TLS port whose
certificate a private test CA, made at start, has signed.

Options:
  --plain-port N       plain HTTP port (default 0: any free port)
  --tls-port N         TLS port (default 0: any free port)
  --seed FILE          JSON seed file: accounts with their events, collections
                       and image categories, the version rule, policy settings
                       (without one the service knows no account)
  --data DIR           folder for stored objects ("objects/", "objects.json")
                       and the CA file (default: a temporary folder, removed
                       when the stand-in stops)
  --ca-file FILE       where to write the test CA certificate (PEM) that
                       clients must trust (default: DIR/ca.pem)
  --cert-dir DIR       reuse the CA and server certificate kept in DIR, or make
                       them and keep them there
  --access-key-id ID   storage access key id (default AKIAPLINTHWAYUPLOAD1,
                       the uploader's own default); the secret key is made at
                       start and never leaves the stand-in
  --reply-delay MS     delay every reply by MS milliseconds
  --keep-alive S       close a kept-alive connection after S seconds idle
                       (default 5, as a common web server does)
  --fault-plan FILE    random faults: a JSON file of odds per request path,
                       drawn for every request from a seeded generator, e.g.
                         {"seed": 7, "paths": {
                           "/gallery/event_handler/newupload": {
                             "closeBeforeHeaders": 0.02, "closeAfterHeaders": 0.02,
                             "status": 0.01, "statusCode": 500,
                             "stall": 0.01, "stallMs": 3000,
                             "slowBody": 0.01, "slowBodyMsPerByte": 20}}}
                       (cut before any reply byte, cut after the headers, a
                       status with no body, a reply held back, a body sent
                       byte by byte)
  --control-port N     also listen on 127.0.0.1:N (0: any free port) for a
                       driver: GET /state (registrations, stored objects,
                       faults met, as JSON), PUT /faults (a fault plan as
                       above), DELETE /faults, PUT /reply-delay (MS as body),
                       PUT /service ("down": connections refused; "up")
  --env-file FILE      once listening, write the "export" lines below to FILE
  --help               show this text

When it listens it prints its addresses and the environment variables that
point the uploader at it:
  PLINTHWAY_WEB_URL, PLINTHWAY_STORAGE_URL, PLINTHWAY_INSTALLER_URL,
  PLINTHWAY_SITE_URL, PLINTHWAY_ACCESS_KEY_ID, PLINTHWAY_CA_FILE
and, with --control-port, PLINTHWAY_STANDIN_CONTROL_URL for the driver (the
uploader does not read it).
)";

// Accepts a number from 0 to 65535 with nothing after it. For "8080x" strtol stops at the x, so
// *end is not the terminator and the text is refused. Empty text needs its own test, because there
// *end is the terminator and the result would pass as 0. A number too large for long comes back as
// LONG_MAX and fails the range check.
std::optional<int> portValue(const std::string& text)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 65535)
        return std::nullopt;
    return static_cast<int>(v);
}

// Wraps the value in single quotes, inside which a POSIX shell expands nothing. A single quote
// cannot stand inside them, so each one closes the quotes, adds an escaped quote and opens them
// again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& value)
{
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

int main(int argc, char** argv)
{
    standin::StandinOptions options;
    std::string envFile;
    std::string faultPlanFile;
    // Unset means that no control listener is wanted. Zero is a proper value here, asking for any
    // free port, so a plain int could not tell the two apart.
    std::optional<int> controlPort;
    long replyDelay = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i, captured by reference, past it,
        // so the loop does not read it as an option. The next argument is taken whatever it looks
        // like: "--seed --data" names a seed file called "--data". On an empty result the message
        // has been printed already, and the caller only has to return 2.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::cerr << "plinthway-standin: " << arg << " needs a value\n";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Arguments are handled from left to right, so a mistake before --help is reported instead
        // of the help text, and one after it is never seen.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::optional<std::string> v;
        if (arg == "--plain-port" || arg == "--tls-port") {
            // The assignment is the test: it asks whether there was an argument at all, so an
            // empty string given as the value gets through here. For ports, portValue then refuses
            // it.
            if (!(v = value()))
                return 2;
            const auto port = portValue(*v);
            if (!port) {
                std::cerr << "plinthway-standin: not a port: " << *v << "\n";
                return 2;
            }
            (arg == "--plain-port" ? options.plainPort : options.tlsPort) = *port;
        } else if (arg == "--seed") {
            if (!(v = value()))
                return 2;
            options.seedFile = *v;
        } else if (arg == "--data") {
            if (!(v = value()))
                return 2;
            options.dataDir = *v;
        } else if (arg == "--ca-file") {
            if (!(v = value()))
                return 2;
            options.caFile = *v;
        } else if (arg == "--cert-dir") {
            if (!(v = value()))
                return 2;
            options.certificateDir = *v;
        } else if (arg == "--access-key-id") {
            if (!(v = value()))
                return 2;
            options.accessKeyId = *v;
        } else if (arg == "--reply-delay") {
            if (!(v = value()))
                return 2;
            replyDelay = std::strtol(v->c_str(), nullptr, 10);
        } else if (arg == "--keep-alive") {
            if (!(v = value()))
                return 2;
            options.keepAliveSeconds = static_cast<int>(std::strtol(v->c_str(), nullptr, 10));
            // strtol gives 0 for text without a leading number, so this one check refuses "abc" as
            // well as 0 and negative values.
            if (options.keepAliveSeconds < 1) {
                std::cerr << "plinthway-standin: not a number of seconds: " << *v << "\n";
                return 2;
            }
        } else if (arg == "--fault-plan") {
            if (!(v = value()))
                return 2;
            faultPlanFile = *v;
        } else if (arg == "--control-port") {
            if (!(v = value()))
                return 2;
            controlPort = portValue(*v);
            if (!controlPort) {
                std::cerr << "plinthway-standin: not a port: " << *v << "\n";
                return 2;
            }
        } else if (arg == "--env-file") {
            if (!(v = value()))
                return 2;
            envFile = *v;
        } else {
            std::cerr << "plinthway-standin: unknown option " << arg << " (see --help)\n";
            return 2;
        }
    }

    // The server's threads inherit this mask, so only the wait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // sigwait below needs these signals blocked. Left unblocked, the default action of each would
    // end the process without the two stop() calls. One that arrives during start-up stays pending
    // and ends the wait as soon as it begins.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    standin::StandinServer server(options);
    const standin::StartResult started = server.start();
    if (!started.ok) {
        std::cerr << "plinthway-standin: " << started.error << "\n";
        return 1;
    }
    // The delay and the fault plan go in before the addresses are printed, so a client that waits
    // for those meets them from its first request.
    server.setReplyDelay(std::chrono::milliseconds(replyDelay));
    if (!faultPlanFile.empty()) {
        std::ifstream in(faultPlanFile);
        std::ostringstream text;
        text << in.rdbuf();
        // The text is read through the stream's buffer, which leaves the state of the stream
        // itself alone, so this test of it tells only whether the file could be opened. An empty
        // error string means that the plan was accepted.
        const std::string error = in ? server.faults().applyOddsPlan(text.str()) : "cannot read the file";
        if (!error.empty()) {
            std::cerr << "plinthway-standin: " << faultPlanFile << ": " << error << "\n";
            return 2;
        }
    }
    // Built even when no control port was given, but started only with one. Being declared after
    // the server, it is destroyed before it on every return below.
    standin::StandinControl control(server);
    if (controlPort) {
        const standin::StartResult listening = control.start(*controlPort);
        if (!listening.ok) {
            std::cerr << "plinthway-standin: " << listening.error << "\n";
            return 1;
        }
    }

    std::cout << "Plinthway stand-in listening on 127.0.0.1\n"
              << "  web (TLS):   " << server.webUrl() << "\n"
              << "  web (plain): " << server.plainUrl() << "\n"
              << "  storage:     " << server.storageUrl() << "/\n"
              << "  installer:   " << server.installerUrl() << "/plugins/plinthwayuploader.dmg.zip\n"
              << "  CA file:     " << server.caFile() << "\n"
              << "  data folder: " << server.dataDir().string() << "\n";
    if (controlPort)
        std::cout << "  control:     " << control.url() << "\n";
    const auto accounts = server.model().accounts();
    if (!accounts.empty()) {
        std::cout << "  accounts:   ";
        for (const auto& a : accounts)
            std::cout << " " << a.accountNo;
        std::cout << "\n";
    }
    std::cout << "\nPoint the uploader at it with:\n";
    // Built once and used for both the console and the file, so the two cannot differ.
    std::string exports;
    for (const auto& [name, value] : server.environment())
        exports += "export " + name + "=" + shellQuoted(value) + "\n";
    if (controlPort)
        exports += "export PLINTHWAY_STANDIN_CONTROL_URL=" + shellQuoted(control.url()) + "\n";
    // Without the flush, a driver reading through a pipe could wait forever: the text would sit in
    // the buffer while this process sleeps in sigwait.
    std::cout << exports << std::flush;

    if (!envFile.empty()) {
        // A driver may be polling for this file. Writing a neighbour and renaming it over the
        // target lets the driver see either no new file or a complete one. The neighbour lies in
        // the same folder, because a rename does not work across file systems.
        const std::string temporary = envFile + ".tmp";
        std::ofstream out(temporary, std::ios::trunc);
        out << exports;
        // Closed before the check, so that an error in writing out the last buffered bytes is seen
        // too. After such an error the rename is skipped and an older file stays as it was.
        out.close();
        if (!out || std::rename(temporary.c_str(), envFile.c_str()) != 0) {
            std::cerr << "plinthway-standin: cannot write " << envFile << "\n";
            return 1;
        }
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "Stopping the stand-in.\n" << std::flush;
    // Stopped in the reverse of the starting order: the listener that drives the server goes
    // before the server itself.
    control.stop();
    server.stop();
    return 0;
}
