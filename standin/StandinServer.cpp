/*
 * Runs a plain and a TLS HTTP listener on loopback that answer from one shared model, object store
 * and fault plan. A request is matched to a route, which passes it to serve(); that logs it,
 * applies the delay and any fault, and calls back into the route's own code for the reply. The
 * handlers run on worker threads, and those that wait do so on one condition variable, which
 * stop() and releaseHeld() signal. start() binds both ports before it launches the listener
 * threads, and stop() ends the waits before it joins them. Records, certificates and port numbers
 * outlive a stop, so the server can start again as it was.
 */
#include "standin/StandinServer.h"

#include "standin/InstallerArchive.h"
#include "standin/RequestPaths.h"
#include "standin/SeedFile.h"
#include "standin/SitePages.h"
#include "standin/StandinCrypto.h"
#include "standin/StorageEndpoint.h"
#include "standin/TestCertificates.h"
#include "standin/WebEndpoint.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace standin {
namespace {

// Gives the address in text form and the port in host byte order, the form in which a request
// carries them. Another address family gives an empty text and port -1.
std::string addressText(const sockaddr_storage& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    } else {
        port = -1;
    }
    return text;
}

// The server library hands its handlers no socket, and a fault has to cut a
// connection at a chosen moment. The connection is the one socket of this
// process with the request's two endpoints; shutting it down (not closing it)
// leaves the descriptor to its owner.
template <typename Match>
void shutDownSockets(Match matches)
{
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are no sockets fail the first call. Listening sockets have no peer and
        // fail the second, so this never shuts down a listener itself.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        int localPort = -1, peerPort = -1;
        const std::string localAddr = addressText(local, localPort);
        const std::string peerAddr = addressText(peer, peerPort);
        if (matches(localAddr, localPort, peerAddr, peerPort))
            ::shutdown(fd, SHUT_RDWR);
    }
}

// The media type of a Content-Type header, as a storage that follows the
// standard reads it: the text before the first ';', without the blanks
// around it. "multipart/form-data, boundary=..." names no media type it knows.
bool isFormDataType(const std::string& contentType)
{
    // Without a ';' find() returns npos and substr() takes the whole header.
    std::string type = contentType.substr(0, contentType.find(';'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!type.empty() && blank(type.back()))
        type.pop_back();
    std::size_t start = 0;
    while (start < type.size() && blank(type[start]))
        ++start;
    type.erase(0, start);
    static constexpr std::string_view kFormData = "multipart/form-data";
    // The length has to be compared first, because std::equal reads as many characters from the
    // constant as the type has. Only the client's side is lowered; the constant is in lower case
    // already.
    return type.size() == kFormData.size()
           && std::equal(type.begin(), type.end(), kFormData.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) == b;
              });
}

// The two ends of a request's connection, copied out of the request so that a content provider can
// still use them after the handler has returned.
struct Endpoints {
    std::string localAddr;
    int localPort = -1;
    std::string remoteAddr;
    int remotePort = -1;

    static Endpoints of(const httplib::Request& req) { return {req.local_addr, req.local_port, req.remote_addr, req.remote_port}; }

    void drop() const
    {
        shutDownSockets([this](const std::string& la, int lp, const std::string& ra, int rp) {
            // Both ends must match. If the client runs in this same process, its socket has local
            // and remote swapped, so only the server's side is shut down.
            return lp == localPort && rp == remotePort && la == localAddr && ra == remoteAddr;
        });
    }
};

// Matches by local port alone, whoever the peer is, which is what a full stop needs.
void dropConnectionsTo(const std::set<int>& ports)
{
    shutDownSockets([&](const std::string&, int lp, const std::string&, int) { return ports.count(lp) != 0; });
}

template <typename Map>
NamedValues namedValues(const Map& values)
{
    return NamedValues(values.begin(), values.end());
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decoded as the server decodes its parameters ("+" is a blank), so the log
// shows what the service saw.
std::string decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded only when two hex digits follow; otherwise the '%' stands for
        // itself. "a%20b+c" becomes "a b c", while "100%" and "%4" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The query in the order the client wrote it, which the parsed parameters lose.
NamedValues queryInOrder(const std::string& target)
{
    NamedValues out;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return out;
    std::string_view query(target);
    query.remove_prefix(mark + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        // The pairs are split before they are decoded, so an escaped '&' or '=' stays inside its
        // value. "?b=2&a=1&&c" gives b=2, a=1 and c with an empty value; repeated names are kept.
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            out.emplace_back(decoded(pair.substr(0, eq)), eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::filesystem::path makeTemporaryFolder()
{
    // mkdtemp() writes the final name over the X's, so it needs a changeable string. An empty path
    // stands for failure, which start() reports.
    std::string pattern = (std::filesystem::temp_directory_path() / "plinthway-standin-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

constexpr const char* kLoopback = "127.0.0.1";

} // namespace

struct StandinServer::Impl {
    explicit Impl(StandinOptions o);
    ~Impl();

    StartResult start();
    void stop();
    void addRoutes(httplib::Server& server, const std::string& listener);
    // Handles one request the way every route does: log, delays, faults, reply.
    void serve(const httplib::Request& req, httplib::Response& res, const std::string& listener, std::size_t bodySize,
               NamedValues form, const std::function<void(httplib::Response&)>& reply);
    void serveStorage(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                      const std::string& listener);
    // Waits, unless the server stops first; returns false when it stopped.
    bool pause(std::chrono::milliseconds duration);
    void holdUntilStopped();
    // False when the stand-in stops first.
    bool holdUntilReleased();
    std::string url(const char* scheme, int port) const;

    StandinOptions options;
    // The constructor does not fail on a bad seed; it keeps the reason here, and start() refuses
    // with it.
    std::string seedError;
    // True only for a folder made here; one named in the options is left in place at the end.
    bool ownsDataDir = false;
    std::filesystem::path dataDir;
    std::filesystem::path caFile;

    StandinModel model;
    std::unique_ptr<ObjectStore> objects;
    std::unique_ptr<StoragePolicy> policy;
    FaultPlan faults;
    RequestLog log;
    std::unique_ptr<WebEndpoint> web;
    std::unique_ptr<StorageEndpoint> storage;
    std::string installer;

    std::unique_ptr<TestCertificates> certificates;
    std::unique_ptr<httplib::Server> plain;
    std::unique_ptr<httplib::SSLServer> tls;
    std::thread plainThread;
    std::thread tlsThread;
    // Each listener thread sets its flag as its last step, and stop() polls both. They are atomic
    // because no lock covers them.
    std::atomic<bool> plainDone{true};
    std::atomic<bool> tlsDone{true};
    // 0 asks for any free port. The number that was bound replaces it and is kept, so a later
    // start() listens on the same port and clients' URLs stay valid.
    int plainPort = 0;
    int tlsPort = 0;

    // Guards stopping, releases and isRunning.
    mutable std::mutex stateMutex;
    // Serves both stopping and releasing, so waits need a predicate and wakers must notify all.
    std::condition_variable stopSignal;
    bool stopping = false;
    // Counts the releases of held requests (under stateMutex).
    std::uint64_t releases = 0;
    bool isRunning = false;
};

StandinServer::Impl::Impl(StandinOptions o) : options(std::move(o))
{
    if (options.dataDir.empty()) {
        dataDir = makeTemporaryFolder();
        ownsDataDir = !dataDir.empty();
    } else {
        dataDir = options.dataDir;
    }
    // The default lies in the data folder, so that has to be settled first.
    caFile = options.caFile.empty() ? dataDir / TestCertificates::kCaFileName : options.caFile;
    plainPort = options.plainPort;
    tlsPort = options.tlsPort;

    std::string secret = options.secretKey.empty() ? StandinCrypto::randomToken(40) : options.secretKey;
    PolicyRules rules;
    if (!options.seedFile.empty() || !options.seedJson.empty()) {
        // A seed file takes precedence over seed text when both are given.
        const SeedFile::Result seed = options.seedFile.empty() ? SeedFile::parse(options.seedJson) : SeedFile::read(options.seedFile);
        if (seed.ok) {
            model.reset(seed.seed);
            // The seed adjusts the policy rules, so it has to be read before the policy is built
            // from them below.
            rules = seed.applyTo(rules);
        } else {
            seedError = seed.error;
        }
    }
    objects = std::make_unique<ObjectStore>(dataDir);
    policy = std::make_unique<StoragePolicy>(options.accessKeyId, std::move(secret), rules);
    web = std::make_unique<WebEndpoint>(model, *objects, *policy);
    storage = std::make_unique<StorageEndpoint>(*policy, *objects);
    // Built once and served from memory for each download.
    installer = InstallerArchive::build(options.installerImageBytes);
}

StandinServer::Impl::~Impl()
{
    // The listeners must be down before the folder goes, since handlers may still be using the
    // stored objects. Errors of the removal are ignored, as a destructor has nobody to report them
    // to.
    stop();
    if (ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}

std::string StandinServer::Impl::url(const char* scheme, int port) const
{
    return std::string(scheme) + "://" + kLoopback + ":" + std::to_string(port);
}

bool StandinServer::Impl::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(stateMutex);
    // A duration of zero only asks whether the server is stopping. The predicate sends a thread
    // back to sleep when it was woken by releaseHeld() and not by a stop.
    if (duration.count() > 0)
        stopSignal.wait_for(lock, duration, [this] { return stopping; });
    return !stopping;
}

void StandinServer::Impl::holdUntilStopped()
{
    std::unique_lock lock(stateMutex);
    stopSignal.wait(lock, [this] { return stopping; });
}

bool StandinServer::Impl::holdUntilReleased()
{
    std::unique_lock lock(stateMutex);
    // A held request waits for the count to move on from what it was on arrival. If it is 3, the
    // next release makes it 4 and frees all that wait; a request arriving afterwards remembers 4
    // and waits for another release. A simple flag would need someone to clear it at the right
    // moment.
    const std::uint64_t arrivedBefore = releases;
    stopSignal.wait(lock, [&] { return stopping || releases != arrivedBefore; });
    return !stopping;
}

StartResult StandinServer::Impl::start()
{
    {
        std::lock_guard lock(stateMutex);
        // Starting a running server is no error and changes nothing.
        if (isRunning)
            return {true, {}};
    }
    if (!seedError.empty())
        return {false, seedError};
    if (dataDir.empty())
        return {false, "cannot make a temporary data folder"};

    // A client that hangs up mid-reply must not end the whole process.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });

    // Certificates are made or loaded once and kept over a stop, so a client that trusts the CA
    // file can still connect after a restart.
    if (!certificates) {
        const bool reuse = !options.certificateDir.empty() && TestCertificates::existIn(options.certificateDir);
        TestCertificates::Result made = reuse ? TestCertificates::load(options.certificateDir) : TestCertificates::create();
        if (!made.certificates)
            return {false, made.error};
        std::string error;
        // Fresh certificates are saved when a folder is given, so that a later run can load the
        // same ones from it.
        if (!reuse && !options.certificateDir.empty() && !made.certificates->saveTo(options.certificateDir, &error))
            return {false, error};
        certificates = std::move(made.certificates);
    }
    std::string error;
    // The CA file is in place before the listeners accept, so a client can read it as soon as
    // start() returns.
    if (!certificates->writeCaFile(caFile, &error))
        return {false, error};

    // Each start needs new server objects, since stop() destroys the old ones.
    plain = std::make_unique<httplib::Server>();
    tls = std::make_unique<httplib::SSLServer>(certificates->serverCertificate(), certificates->serverKey());
    if (!tls->is_valid())
        return {false, "the TLS listener does not accept the certificate"};
    for (auto [server, name] : {std::pair<httplib::Server*, const char*>{plain.get(), "plain"}, {tls.get(), "tls"}}) {
        // With a single worker, one held or delayed request would block all the others on its
        // listener.
        const std::size_t threads = std::max<std::size_t>(options.threads, 2);
        // The library takes ownership of the pool it gets from this function.
        server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        // 67108864 bytes; the library refuses a larger body.
        server->set_payload_max_length(64 * 1024 * 1024);
        // As many requests on one connection as a common web server allows.
        server->set_keep_alive_max_count(100);
        server->set_keep_alive_timeout(std::max(options.keepAliveSeconds, 1));
        // A reply goes out as headers and then body; held back until the
        // client acknowledges the headers, every small reply would wait for
        // the client's delayed acknowledgement (some 40 ms).
        server->set_tcp_nodelay(true);
        addRoutes(*server, name);
    }

    const auto bind = [](httplib::Server& server, int& port) {
        // The port is taken by reference, so that a freely chosen number is written back to the
        // member.
        if (port == 0) {
            port = server.bind_to_any_port(kLoopback);
            return port > 0;
        }
        return server.bind_to_port(kLoopback, port);
    };
    // Binding happens here and not in the threads, so a port in use is reported to the caller as
    // an ordinary result.
    if (!bind(*plain, plainPort))
        return {false, "cannot listen on port " + std::to_string(plainPort)};
    if (!bind(*tls, tlsPort)) {
        plain->stop();
        return {false, "cannot listen on port " + std::to_string(tlsPort)};
    }
    {
        std::lock_guard lock(stateMutex);
        // Must be cleared before the threads run: after an earlier stop it is still true, and the
        // first requests would be dropped at their first pause.
        stopping = false;
        // Set before the listeners are up, because stop() returns at once without it and could not
        // clean up after the timeout below.
        isRunning = true;
    }
    // Cleared before the threads exist. Done afterwards, it could overwrite the true of a thread
    // that had already ended, and stop() would wait forever.
    plainDone = false;
    tlsDone = false;
    plainThread = std::thread([this] {
        plain->listen_after_bind();
        plainDone = true;
    });
    tlsThread = std::thread([this] {
        tls->listen_after_bind();
        tlsDone = true;
    });
    // Once start() returns, both listeners accept.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(plain->is_running() && tls->is_running())) {
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            return {false, "the listeners did not start"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {true, {}};
}

void StandinServer::Impl::stop()
{
    {
        std::lock_guard lock(stateMutex);
        // A second call does nothing, which lets the destructor call this after an explicit stop.
        // A call made while another is still at work returns without waiting for it.
        if (!isRunning)
            return;
        stopping = true;
        isRunning = false;
    }
    // Wakes the handlers in pauses and holds, which then cut their connections and free their
    // workers.
    stopSignal.notify_all();
    // The library's stop() passes a listener by until its thread is listening,
    // and must reach each listener once.
    bool plainStopped = false;
    bool tlsStopped = false;
    // Repeats until both threads have left their listen call. The connections are cut in each
    // round because one may have been accepted since the last, and a listener that was not yet
    // listening gets its stop() in a later round.
    while (!plainDone || !tlsDone) {
        if (!plainStopped && plain->is_running()) {
            plain->stop();
            plainStopped = true;
        }
        if (!tlsStopped && tls->is_running()) {
            tls->stop();
            tlsStopped = true;
        }
        // Idle keep-alive connections would hold the worker threads for seconds.
        dropConnectionsTo({plainPort, tlsPort});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The servers may be destroyed only after the joins, as the threads run inside them.
    plainThread.join();
    tlsThread.join();
    plain.reset();
    tls.reset();
}

void StandinServer::Impl::serve(const httplib::Request& req, httplib::Response& res, const std::string& listener,
                                std::size_t bodySize, NamedValues form, const std::function<void(httplib::Response&)>& reply)
{
    LoggedRequest entry;
    entry.listener = listener;
    entry.method = req.method;
    entry.path = req.path;
    entry.query = queryInOrder(req.target);
    entry.headers = namedValues(req.headers);
    entry.form = std::move(form);
    entry.bodySize = bodySize;
    entry.received = std::chrono::system_clock::now();
    // Logged before any delay or fault, so a request that never gets an answer still shows up; its
    // status is filled in later through the index.
    const std::size_t index = log.append(std::move(entry));
    const Endpoints connection = Endpoints::of(req);

    // A false result means that the server is stopping, so the connection is cut and no reply is
    // worked out.
    if (!pause(faults.replyDelay())) {
        connection.drop();
        return;
    }
    const std::optional<Fault> fault = faults.take(req.path);
    // Without a fault this reads Delay as well, so the tests before the reply look at `fault` too.
    const Fault::Kind kind = fault ? fault->kind : Fault::Kind::Delay;
    // The service's own code is not run here, so the model and the store stay unchanged.
    // StatusAfterService further down differs in just that.
    if (fault && kind == Fault::Kind::Status) {
        res.status = fault->status;
        res.set_content(fault->body, "text/plain; charset=utf-8");
        log.setStatus(index, res.status);
        return;
    }
    if (fault && kind == Fault::Kind::NoAnswer) {
        // With a delay the connection is cut after that time; without one the client hangs until
        // the server stops. Either way no status is logged.
        if (fault->delay.count() > 0)
            pause(fault->delay);
        else
            holdUntilStopped();
        connection.drop();
        return;
    }
    if (fault && kind == Fault::Kind::Delay && !pause(fault->delay)) {
        connection.drop();
        return;
    }
    // A released request goes on to a normal reply; only a stop cuts it.
    if (fault && kind == Fault::Kind::Held && !holdUntilReleased()) {
        connection.drop();
        return;
    }

    // The service does its work here, including any change to its records. The faults below only
    // alter what the client gets to see of it.
    reply(res);

    // Only the status is replaced; the body and headers of the real reply go out with it.
    if (fault && kind == Fault::Kind::StatusAfterService)
        res.status = fault->status;
    if (!fault || kind == Fault::Kind::Delay || kind == Fault::Kind::Held || kind == Fault::Kind::StatusAfterService) {
        log.setStatus(index, res.status);
        return;
    }
    // The socket is shut down before the library writes anything, so the client sees no reply
    // although the request took effect.
    if (kind == Fault::Kind::CloseBeforeHeaders) {
        connection.drop();
        return;
    }
    // The providers below run after this function has returned, so the body needs shared
    // ownership.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string contentType = res.get_header_value("Content-Type");
    // The content provider adds its own Content-Type header.
    res.headers.erase("Content-Type");
    if (kind == Fault::Kind::CloseAfterHeaders) {
        // A reply without a body is complete with its headers; there is nothing to cut.
        if (!body->empty())
            res.set_content_provider(body->size(), contentType, [connection](std::size_t, std::size_t, httplib::DataSink&) {
                // By the time the library asks for content, the headers with the full length are
                // out, so the client waits for a body that breaks off. False tells the library to
                // give up the reply.
                connection.drop();
                return false;
            });
        else
            res.body = *body;
        log.setStatus(index, res.status);
        return;
    }
    // Nor is there anything to trickle, and a provider of no length would be asked for bytes forever.
    if (body->empty()) {
        res.body = *body;
        log.setStatus(index, res.status);
        return;
    }
    // The pause follows each single byte, so a body of 500 bytes at 20 ms takes about 10 seconds.
    const std::chrono::milliseconds perByte = fault->delay;
    res.set_content_provider(body->size(), contentType, [this, body, perByte](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // The offset is the number of bytes already sent. One byte is written per call, and the
        // library calls again until the whole length is out.
        if (!sink.write(body->data() + offset, 1))
            return false;
        // False on a stop ends the reply early, so a long trickle does not hold up the shutdown.
        return pause(perByte);
    });
    log.setStatus(index, res.status);
}

void StandinServer::Impl::serveStorage(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                                       const std::string& listener)
{
    // The body is read in full before serve() is called, so a delay or fault meets a client that
    // has already sent its upload.
    std::vector<FormField> fields;
    std::size_t bytes = 0;
    bool wellFormed = true;
    const bool multipart = req.is_multipart_form_data();
    if (multipart) {
        wellFormed = reader(
            [&](const httplib::MultipartFormData& part) {
                FormField field;
                field.name = part.name;
                field.fileName = part.filename;
                field.contentType = part.content_type;
                // The part's name decides this, not whether it came with a file name.
                field.isFile = part.name == "file";
                fields.push_back(std::move(field));
                return true;
            },
            [&](const char* data, std::size_t length) {
                // Data belongs to the part announced last; data before any part has nowhere to go
                // and makes the body malformed.
                if (fields.empty())
                    return false;
                fields.back().value.append(data, length);
                bytes += length;
                return true;
            });
    } else {
        // A body of another type is read and counted but not kept.
        reader([&](const char*, std::size_t length) {
            bytes += length;
            return true;
        });
    }

    // The library parses any type that begins like a form, so its verdict
    // decides only how the body is read.
    const bool formData = multipart && isFormDataType(req.get_header_value("Content-Type"));

    NamedValues form;
    // The log gets the size of a file, such as "2048 bytes", instead of its content.
    for (const auto& f : fields)
        form.emplace_back(f.name, f.isFile ? std::to_string(f.value.size()) + " bytes" : f.value);
    // The header also counts the boundaries and part headers; without it only the content bytes
    // read are known.
    const std::size_t bodySize = req.has_header("Content-Length") ? req.get_header_value<std::uint64_t>("Content-Length") : bytes;

    // Capturing by reference is enough, since serve() calls this before it returns, if at all.
    serve(req, res, listener, bodySize, std::move(form), [&](httplib::Response& r) {
        StorageReply reply;
        // The type is judged before the form, so a wrong type gets 412 even when its parts could
        // be read. Only a well-formed form reaches the storage endpoint.
        if (!formData)
            reply = StorageEndpoint::error(412, "PreconditionFailed",
                                           "At least one of the pre-conditions you specified did not hold: "
                                           "Bucket POST must be of the enclosure-type multipart/form-data");
        else if (!wellFormed)
            reply = StorageEndpoint::malformed();
        else
            reply = storage->post(fields);
        r.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            r.set_header(name, value);
        if (!reply.body.empty())
            r.set_content(reply.body, reply.contentType);
    });
}

void StandinServer::Impl::addRoutes(httplib::Server& server, const std::string& listener)
{
    // The handlers outlive this call, so they hold their own copy of the listener's name. Both
    // listeners get the same routes and differ only in that name.
    const auto webRoute = [this, listener](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, listener, req.body.size(), {}, [&](httplib::Response& r) {
            const WebReply reply = web->answer(req.path, req.params);
            r.status = reply.status;
            r.set_content(reply.body, reply.contentType);
        });
    };
    const auto pageRoute = [this, listener](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, listener, req.body.size(), {}, [&](httplib::Response& r) {
            // The archive is looked for first, then the pages; whatever neither knows gets a 404
            // page.
            if (req.path == paths::kInstallerArchive) {
                r.set_content(installer, "application/zip");
            } else if (const auto html = SitePages::page(req.path)) {
                r.set_content(*html, "text/html; charset=utf-8");
            } else {
                r.status = 404;
                r.set_content("<!DOCTYPE html>\n<html><body><h1>Not Found</h1></body></html>\n", "text/html; charset=utf-8");
            }
        });
    };

    // The library takes the first pattern that matches, so the routes for any path have to come
    // last, or they would take the gallery's requests as well.
    server.Get(R"(/gallery/.*)", webRoute);
    server.Post(R"(/gallery/.*)", webRoute);
    server.Post(std::string(paths::kStorage),
                [this, listener](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    serveStorage(req, res, reader, listener);
                });
    server.Get(R"(/.*)", pageRoute);
    server.Post(R"(/.*)", pageRoute);
}

StandinServer::StandinServer(StandinOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

StandinServer::~StandinServer() = default;

StartResult StandinServer::start()
{
    return impl_->start();
}

void StandinServer::stop()
{
    impl_->stop();
}

bool StandinServer::running() const
{
    std::lock_guard lock(impl_->stateMutex);
    return impl_->isRunning;
}

// 0 before the first start if any free port was asked for, so the URLs below are usable only after
// start().
int StandinServer::plainPort() const
{
    return impl_->plainPort;
}

int StandinServer::tlsPort() const
{
    return impl_->tlsPort;
}

// The web, storage, installer and site URLs are all the address of the TLS listener; the path of a
// request tells the services apart.
std::string StandinServer::webUrl() const
{
    return impl_->url("https", impl_->tlsPort);
}

std::string StandinServer::plainUrl() const
{
    return impl_->url("http", impl_->plainPort);
}

std::string StandinServer::storageUrl() const
{
    return impl_->url("https", impl_->tlsPort);
}

std::string StandinServer::installerUrl() const
{
    return impl_->url("https", impl_->tlsPort);
}

std::string StandinServer::siteUrl() const
{
    return impl_->url("https", impl_->tlsPort);
}

// Known from construction on, but the file is written by start().
std::string StandinServer::caFile() const
{
    return impl_->caFile.string();
}

std::string StandinServer::accessKeyId() const
{
    return impl_->policy->accessKeyId();
}

std::string StandinServer::secretKey() const
{
    return impl_->policy->secretKey();
}

std::filesystem::path StandinServer::dataDir() const
{
    return impl_->dataDir;
}

// The URLs hold the bound ports, so read this after start().
std::vector<std::pair<std::string, std::string>> StandinServer::environment() const
{
    return {
        {"PLINTHWAY_WEB_URL", webUrl()},
        {"PLINTHWAY_STORAGE_URL", storageUrl()},
        {"PLINTHWAY_INSTALLER_URL", installerUrl()},
        {"PLINTHWAY_SITE_URL", siteUrl()},
        {"PLINTHWAY_ACCESS_KEY_ID", accessKeyId()},
        {"PLINTHWAY_CA_FILE", caFile()},
    };
}

void StandinServer::exportEnvironment() const
{
    for (const auto& [name, value] : environment())
        ::setenv(name.c_str(), value.c_str(), 1);
}

// The reference is good as long as the server object lives. The records survive a stop, so they
// can be read and changed while the listeners are down.
StandinModel& StandinServer::model()
{
    return impl_->model;
}

ObjectStore& StandinServer::objects()
{
    return *impl_->objects;
}

StoragePolicy& StandinServer::storagePolicy()
{
    return *impl_->policy;
}

FaultPlan& StandinServer::faults()
{
    return impl_->faults;
}

RequestLog& StandinServer::requestLog()
{
    return impl_->log;
}

void StandinServer::injectFault(const std::string& path, Fault fault, int count)
{
    impl_->faults.inject(path, std::move(fault), count);
}

void StandinServer::setReplyDelay(std::chrono::milliseconds delay)
{
    impl_->faults.setReplyDelay(delay);
}

void StandinServer::releaseHeld()
{
    {
        std::lock_guard lock(impl_->stateMutex);
        // Counted under the lock, since a thread that has just tested the count but does not sleep
        // yet would otherwise miss the signal.
        ++impl_->releases;
    }
    impl_->stopSignal.notify_all();
}

} // namespace standin
