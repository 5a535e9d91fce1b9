/*
 * Exercises an HTTP client and a blocking request runner over real loopback connections, plain and
 * TLS: pages, downloads, time-outs, size caps, stale connections and replies that are cut off. A
 * typical case starts a server, attaches a Recorder to the client's signals, sends a request and
 * turns the Qt event loop with pumpUntil until an outcome has been recorded. The servers defined
 * here answer on threads of their own, so a test can block in a synchronous post and still be
 * served. The client takes its CA file from an environment variable that counts after
 * Settings::reload, and its time scale and download limit from Seams, so these are set before the
 * request they are meant for. Around each test the fixture captures Qt's log output, and
 * afterwards it checks that the password carried by the request URLs appears in none of it.
 */
#include "framework/HTTPSecureSocket.h"
#include "framework/HTTPSocket.h"
#include "framework/HttpRequestRunner.h"
#include "framework/Seams.h"
#include "framework/Settings.h"
#include "support/LoopbackListener.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using framework::HTTPSecureSocket;
using framework::HTTPSocket;
using framework::InternetHeaders;
using framework::PostBody;
using namespace std::chrono_literals;

namespace {

// Every request URL carries this; no log line may ever show it.
constexpr const char* kSecret = "s3cr3tpw";

// Turns the calling thread's event loop until `done` holds, and returns false if `limit` runs out
// first. Callers wrap it in ASSERT_TRUE, so a hang becomes a failure at the line that waited.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds returns true without
    // running a single event, and one that comes true in the last turn still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // With a time limit processEvents handles what is pending for at most 10 ms and does not
        // wait for more to come, so `done` is polled again and again and may depend on state that
        // other threads change.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deferred deletions alone when no event loop is running, as here.
        // Sending them by hand lets objects released with deleteLater really go while a test
        // waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// For proving that something does not happen, after whatever would cause it has happened.
void pumpFor(std::chrono::milliseconds span)
{
    // The loop runs for the whole span whatever happens in it. It has no condition to stop at,
    // which is why the callers look at the recorded events only afterwards.
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Returns the file's bytes, or a marker text if it can't be opened. The marker keeps a missing
// file from comparing equal to an expected empty one and shows up plainly in a failed EXPECT_EQ.
std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<unreadable>");
}

// Takes the literal as an array, so its length comes from the type and not from a search for the
// first NUL. For "a\0b" N is 4, and N - 1 gives three bytes with the NUL in the middle; only the
// terminator the compiler adds is dropped.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

// The same size and seed give the same bytes on each run, since the sequence of std::mt19937 is
// fixed by the standard. A test can therefore compare a transfer byte for byte, and a failure can
// be repeated.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    std::string bytes(size, '\0');
    // Keeps the low eight bits of each draw, so NULs, line ends and bytes above 0x7F turn up in
    // the data and a transfer that treats it as text would spoil it.
    for (auto& byte : bytes)
        byte = static_cast<char>(engine() & 0xFF);
    return bytes;
}

// Guards `messages`. Qt calls the installed handler on whichever thread logs, while the test
// thread clears and reads the list.
std::mutex messagesMutex;
std::vector<std::string> messages;

// Takes the place of Qt's own output while a fixture is active: the text is kept for TearDown to
// search and isn't printed. The message type and the source context are dropped.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(messagesMutex);
    messages.push_back(text.toStdString());
}

// Holds requests in the server until the test lets them go.
class Gate final {
public:
    // Called on a server thread by the /hold route. It counts the arrival before it waits, so
    // arrived() tells a test that the request is really being held. On a gate that is already open
    // the wait ends at once. After 30 s the thread goes on even if nobody opened the gate, and it
    // is counted as left all the same.
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.wait_for(lock, 30s, [&] { return open_; });
        ++left_;
    }
    // Lets go of all the waiting threads and of those that come later: nothing sets `open_` back
    // to false. A test that needs a closed gate again must make a new server.
    void open()
    {
        {
            // The flag changes under the mutex so that a thread in pass() can't test it, find it
            // false and then miss the notification. The inner scope gives up the lock before
            // notify_all, so the threads it wakes don't run straight into it.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Counts entries since the gate was made, including threads that have gone on. The number
    // still held is arrived() minus left().
    int arrived()
    {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // Says that the route's handler got past the gate, not that its reply has been sent. Tests
    // that look for late events therefore pump for a while after this count goes up.
    int left()
    {
        std::lock_guard lock(mutex_);
        return left_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
    int left_ = 0;
};

// A loopback server for one test, plain or TLS, with the routes the cases use.
class LocalServer final {
public:
    // Takes over a plain or an SSL server, since httplib::SSLServer derives from Server, and
    // treats the two alike. The routes are set first, then the port is bound, then a thread starts
    // accepting, so no request can find a route missing. The constructor returns when the accept
    // loop runs, or after 30 s without it.
    explicit LocalServer(std::unique_ptr<httplib::Server> server)
        : server_(std::move(server))
    {
        // httplib keeps one pool thread busy for as long as a connection is open, held requests
        // and idle kept-alive connections included. With 32 threads a test can hold eight requests
        // and still have a ninth answered at once. The server takes over the pool created here.
        server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
        // Echoes the number in the path as status and body: /status/404 answers 404 with "body of
        // 404". The X-Probe header is there for the tests that look up a header in other letter
        // cases.
        const auto status = [](const httplib::Request& request, httplib::Response& response) {
            const int code = std::stoi(request.matches[1]);
            response.status = code;
            response.set_header("X-Probe", "yes");
            response.set_content("body of " + std::to_string(code), "text/plain");
        };
        server_->Get(R"(/status/(\d+))", status);
        server_->Post(R"(/status/(\d+))", status);
        // Points at /target, whose handler counts its calls. A client that followed the redirect
        // would show up in targetHits() and get "followed" as its content in place of "moved".
        const auto redirect = [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "/target");
            response.set_content("moved", "text/plain");
        };
        server_->Get("/redirect", redirect);
        server_->Post("/redirect", redirect);
        const auto target = [this](const httplib::Request&, httplib::Response& response) {
            ++targetHits_;
            response.set_content("followed", "text/plain");
        };
        server_->Get("/target", target);
        server_->Post("/target", target);
        // Keeps the request waiting inside the server, so a test can act at a moment when the
        // request is surely under way. The reply goes out only after gate.open(), or after the
        // gate's own 30 s.
        const auto hold = [this](const httplib::Request&, httplib::Response& response) {
            gate.pass();
            response.set_content("held", "text/plain");
        };
        server_->Get("/hold", hold);
        server_->Post("/hold", hold);
        const auto fast = [](const httplib::Request&, httplib::Response& response) {
            response.set_content("fast", "text/plain");
        };
        server_->Get("/fast", fast);
        server_->Post("/fast", fast);
        // Announced length, sent in pieces with pauses so that the client sees several.
        server_->Get("/download", [](const httplib::Request&, httplib::Response& response) {
            // httplib calls the provider again and again with the offset reached and the length
            // still to go. The body has 1,048,699 bytes, so it goes out as sixteen pieces of 64
            // KiB and a last one of 123 bytes, which std::min cuts to what is left.
            response.set_content_provider(
                downloadBody().size(), "application/zip",
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // The first piece goes out without a pause; each later one waits 5 ms, so the
                    // pieces tend to reach the client in separate reads.
                    if (offset > 0)
                        std::this_thread::sleep_for(5ms);
                    sink.write(downloadBody().data() + offset, std::min<std::size_t>(length, 64 * 1024));
                    return true;
                });
        });
        // Twenty small chunks 50 ms apart: slow overall, steady progress. A
        // text type, which the server compresses (and so sends in one go) for
        // a client that accepts gzip.
        server_->Post("/trickle", [](const httplib::Request&, httplib::Response& response) {
            // In chunked mode `offset` is the number of bytes written so far. Each call writes
            // one, so after twenty calls the offset is 20 and done() ends the body, about one
            // second after it began.
            response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 20) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(50ms);
                sink.write("x", 1);
                return true;
            });
        });
        // Sends `length` bytes, announced or (at 0) in chunks, for the reply cap.
        server_->Post(R"(/long/(\d+)/(\d))", [](const httplib::Request& request, httplib::Response& response) {
            // The route's pattern lets digits only through, so stoul finds a number to read. The
            // same length serves both ways of sending.
            const std::size_t length = std::stoul(request.matches[1]);
            // Shared by the announced and the chunked reply. The block is static, so a long reply
            // isn't built in memory: 16 MiB and one byte go out as 64 blocks of 256 KiB and one
            // block of a single byte. done() is what ends the chunked form; the announced form is
            // over when its length has been sent.
            const auto provide = [length](std::size_t offset, httplib::DataSink& sink) {
                static const std::string block(256 * 1024, 'z');
                if (offset >= length) {
                    sink.done();
                    return true;
                }
                sink.write(block.data(), std::min(block.size(), length - offset));
                return true;
            };
            // A "1" as the last part of the path sends a Content-Length, so a client can know the
            // size from the head. Another digit sends chunks, where an excess shows only as the
            // bytes come in.
            if (request.matches[2] == "1")
                response.set_content_provider(length, "text/plain", [provide](std::size_t offset, std::size_t,
                                                                              httplib::DataSink& sink) {
                    return provide(offset, sink);
                });
            else
                response.set_chunked_content_provider("text/plain", provide);
        });
        // The GET form ignores the last digit: set_content knows the whole body, so its length is
        // announced either way. The body is built in memory before it is sent.
        server_->Get(R"(/long/(\d+)/(\d))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'z'), "application/zip");
        });
        // Runs before a route is chosen, so requests to unknown paths count as well, and a
        // connection that fails its TLS handshake doesn't count at all. Returning Unhandled lets
        // the normal routing go on.
        server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The system picks a free port, so tests don't collide over a fixed one. Binding happens
        // here and not on the thread, so `port_` is known before a URL can be asked for.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() before the accept loop runs would leave that loop blocked for good.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }

    // The gate is opened first because joining the accept thread also waits for the pool's
    // handlers: one still held would otherwise keep the destructor waiting for up to 30 s. stop()
    // then ends the accept loop so that join() can return.
    ~LocalServer()
    {
        gate.open();
        server_->stop();
        thread_.join();
    }

    // Made at the first call and then shared by the server's threads and the tests that compare
    // against it. The initialisation of a static local is thread-safe, and the body doesn't change
    // afterwards.
    static const std::string& downloadBody()
    {
        static const std::string body = randomBytes(1024 * 1024 + 123, 7);
        return body;
    }

    // Adds the password parameter that TearDown searches the log for, joined with "?" or with "&"
    // when the path has a query already. The scheme is the caller's choice and isn't checked
    // against the kind of server, which lets a test give an http URL to a TLS server.
    std::string url(const std::string& path, const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path
            + (path.find('?') == std::string::npos ? "?" : "&") + "login_password=" + kSecret;
    }

    // Rises on the server's threads and is read on the test's thread, hence the atomic behind it.
    int targetHits() const { return targetHits_; }
    // Requests that reached the server's routing, whatever their path.
    int requests() const { return requests_; }
    int port() const { return port_; }

    // Public so that tests can open it and read its counts. It belongs to this one server, so
    // replacing the server also gives a closed gate with both counts at zero.
    Gate gate;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    // Runs listen_after_bind() on `server_`, so it has to be joined before that member is
    // destroyed; the destructor does so.
    std::thread thread_;
    std::atomic<int> targetHits_{0};
    std::atomic<int> requests_{0};
};

// Records requests as they arrived on the wire, before any HTTP library could
// parse a multipart body or reformat a header. Answers "ok" and closes.
class RawEchoServer final {
public:
    // The listener helper is handed `port_` to fill in, and url() reads the number from there. The
    // thread comes last because serve() uses the listener from its first line.
    RawEchoServer()
    {
        listener_ = testsupport::loopbackListener(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // The loops in serve() and handle() look at the flag at least every 20 ms while they wait, so
    // the join is short. The listener is closed only after the thread has ended, so it can't be
    // closed under a poll.
    ~RawEchoServer()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    // Adds its own "?", so `path` must not hold a query. A test that wants more parameters appends
    // them to the result with "&".
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path + "?login_password=" + kSecret;
    }

    struct Request {
        // Ends with the line break of the last header line but without the blank line after it.
        // header() looks for that line break to find where a value ends.
        std::string head;  // request line and header lines, as sent
        std::string body;
        std::string header(const std::string& name) const
        {
            const std::string key = "\r\n" + name + ": ";
            const auto at = head.find(key);
            if (at == std::string::npos)
                return "<none>";
            const auto start = at + key.size();
            return head.substr(start, head.find("\r\n", start) - start);
        }
    };
    // Returns a copy taken under the lock, so a test can look through it while the server's thread
    // is free to record more.
    std::vector<Request> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Serves one connection at a time, in the order they arrive. The 20 ms poll is what lets the
    // loop see `stopping_` when nobody connects.
    void serve()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                handle(connection);
                ::close(connection);
            }
        }
    }

    // Collects bytes until the head and the announced body are in, records them and then answers.
    // Recording comes before the reply on purpose: a client that has its "ok" must find its
    // request in requests(). If the peer closes or the read fails earlier, nothing is recorded and
    // no reply is sent.
    void handle(int connection)
    {
        std::string data;
        char buffer[65536];
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::size_t headEnd = std::string::npos;
        std::size_t wanted = 0;
        while (std::chrono::steady_clock::now() < deadline && !stopping_) {
            // The blank line takes four bytes. With the head ending at offset 50 and a
            // Content-Length of 5, the request is complete at 59 bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
                break;
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            data.append(buffer, static_cast<std::size_t>(got));
            // Searches everything received so far and not just the new piece, so a blank line
            // split between two reads is still found. Once it has been found the search isn't
            // repeated.
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                // The two extra bytes keep the last header line's own line break, without which
                // header() would not find the end of its value.
                Request probe{data.substr(0, headEnd + 2), {}};
                const std::string length = probe.header("Content-Length");
                // A request without a Content-Length counts as having no body and is complete at
                // its blank line.
                wanted = length == "<none>" ? 0 : std::stoul(length);
            }
        }
        // The loop can also end through its deadline or the stop flag. Without a complete head
        // there is nothing to split, so nothing is recorded.
        if (headEnd == std::string::npos)
            return;
        {
            std::lock_guard lock(mutex_);
            // The body is whatever followed the blank line, not cut to the announced length. Extra
            // bytes that came in the same read would therefore show up in a byte comparison.
            requests_.push_back({data.substr(0, headEnd + 2), data.substr(headEnd + 4)});
        }
        // The reply announces that the connection closes, and serve() does close it, so a client
        // has to open a new connection for its next request.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

// What a client raised, in order.
struct Recorder {
    // Used for pages and downloads alike. `content` is the body of a page but the path of the
    // written file for a download.
    struct Page {
        std::string url;
        int status = 0;
        InternetHeaders headers;
        std::string content;
    };
    // One report of data coming in: the running count, the full size as the client gives it, and
    // the piece of data that came with the report.
    struct Progress {
        std::int64_t received = 0;
        std::int64_t total = 0;
        std::string data;
    };

    std::vector<Page> pages;
    std::vector<Page> downloads;  // content holds the file path
    std::vector<int> errors;
    std::vector<Progress> progress;
    int connected = 0;

    // Subscribes to the five signals the tests look at. The handlers keep a pointer to this
    // Recorder, so it has to stay where it is for as long as the socket may raise an event.
    void attach(HTTPSocket& socket)
    {
        socket.PageReceived.connect([this](const std::string& url, int status, const InternetHeaders& headers,
                                           const std::string& content) {
            pages.push_back({url, status, headers, content});
        });
        socket.DownloadComplete.connect([this](const std::string& url, int status, const InternetHeaders& headers,
                                               const std::string& path) {
            downloads.push_back({url, status, headers, path});
        });
        socket.Error.connect([this](int code) { errors.push_back(code); });
        socket.ReceiveProgress.connect([this](std::int64_t received, std::int64_t total, const std::string& data) {
            progress.push_back({received, total, data});
        });
        socket.Connected.connect([this] { ++connected; });
    }

    // Counts the events that end a request: a page, a download or an error. Progress and
    // connecting don't count, so waiting for this to leave zero waits for the end of a request and
    // not for its first sign of life.
    std::size_t outcomes() const { return pages.size() + downloads.size() + errors.size(); }
};

// A port on which nothing listens.
int closedPort()
{
    // Listening on port 0 makes the system pick a free port, and closing it again leaves a number
    // where a connection is refused. This holds as long as no one else takes the port in the short
    // time before the test uses it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Gives each test a plain server and a recording log handler. `server` is a pointer so that a test
// can swap in a TLS server, or a fresh one with a closed gate and counters at zero.
class HttpSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The list is shared by all the tests in the program, so it is emptied before the
            // handler goes in; otherwise one test could be blamed for another's messages.
            std::lock_guard lock(messagesMutex);
            messages.clear();
        }
        previousHandler_ = qInstallMessageHandler(recordMessage);
        server = std::make_unique<LocalServer>(std::make_unique<httplib::Server>());
    }

    // The server goes first, which joins its threads, and Qt's previous handler is put back before
    // the messages are searched. Resetting the seams keeps a time scale or a download limit set by
    // this test out of the next one.
    void TearDown() override
    {
        server.reset();
        pumpFor(0ms);
        qInstallMessageHandler(previousHandler_);
        framework::Seams::reset();
        std::lock_guard lock(messagesMutex);
        for (const auto& message : messages)
            EXPECT_EQ(message.find(kSecret), std::string::npos) << "a log line shows a request URL";
    }

    // Hands out a copy, so that the caller can compare it without holding the lock.
    std::vector<std::string> loggedMessages()
    {
        std::lock_guard lock(messagesMutex);
        return messages;
    }

    std::unique_ptr<LocalServer> server;

private:
    QtMessageHandler previousHandler_ = nullptr;
};

// A status is an answer and not a failure: a 404, a 500 and a redirect must each arrive as one
// page, with an error code of 0 and no Error event. The header names in the table vary in letter
// case on purpose, because the lookup has to find them regardless.
TEST_F(HttpSocketTest, EveryResponseArrivesAsAPageWhateverItsStatus)
{
    struct Case {
        const char* name;
        bool post;
        const char* path;
        int status;
        const char* body;
        const char* header;
        const char* headerValue;
    };
    const Case cases[] = {
        {"200 to a post", true, "/status/200", 200, "body of 200", "x-probe", "yes"},
        {"404 to a post", true, "/status/404", 404, "body of 404", "X-PROBE", "yes"},
        {"500 to a get", false, "/status/500", 500, "body of 500", "X-Probe", "yes"},
        {"redirect not followed", true, "/redirect", 302, "moved", "location", "/target"},
        {"redirect of a get not followed", false, "/redirect", 302, "moved", "Location", "/target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        const std::string url = server->url(c.path);
        c.post ? socket.Post(url) : socket.Get(url);
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        // Keeps the loop turning a little longer, so that a second event for the same request
        // would be recorded and break the count of one checked next.
        pumpFor(50ms);

        ASSERT_EQ(events.pages.size(), 1u);
        EXPECT_TRUE(events.errors.empty());
        const auto& page = events.pages.front();
        EXPECT_EQ(page.url, url);
        EXPECT_EQ(page.status, c.status);
        EXPECT_EQ(page.content, c.body);
        EXPECT_EQ(page.headers.value(c.header), c.headerValue);
        EXPECT_EQ(socket.ErrorCode(), 0);
        EXPECT_EQ(events.connected, 1);
        ASSERT_FALSE(events.progress.empty());
        // The last progress report has to agree with the page: "body of 200" is 11 bytes, so its
        // final count must be 11.
        EXPECT_EQ(events.progress.back().received, static_cast<std::int64_t>(page.content.size()));
        EXPECT_FALSE(socket.isBusy());
    }
    // Checked once after the loop, it covers both redirect cases: neither the post nor the get may
    // have asked for /target.
    EXPECT_EQ(server->targetHits(), 0);
}

// Each of these requests can't end in a full reply, and each must raise exactly one Error and no
// page, even where part of a body did arrive.
TEST_F(HttpSocketTest, NoCompleteResponseRaisesOnlyError)
{
    // A server that announces more body than it sends, then hangs up.
    QTcpServer truncating;
    ASSERT_TRUE(truncating.listen(QHostAddress::LocalHost, 0));
    // This server has no thread of its own. Its slots run on the test's thread while pumpUntil
    // turns the loop, so it can only serve an asynchronous request; a synchronous post would block
    // the very thread that has to answer.
    QObject::connect(&truncating, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* connection = truncating.nextPendingConnection()) {
            QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection] {
                if (!connection->readAll().contains("\r\n\r\n"))
                    return;
                // Announces 1000 bytes and sends five before it hangs up, so the client can tell
                // from the length alone that the body is incomplete.
                connection->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort");
                connection->disconnectFromHost();
            });
        }
    });
    const std::string truncated = "http://127.0.0.1:" + std::to_string(truncating.serverPort()) + "/x?p=" + kSecret;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x?p=" + kSecret;

    struct Case {
        const char* name;
        std::string url;
        int code;
    };
    // "/x" fails here because this socket has no address preset. With the Address and Port
    // properties set, a URL without a host is valid, as the test of the design settings shows.
    const Case cases[] = {
        {"connection refused", refused, HTTPSocket::ErrorConnection},
        {"body cut short", truncated, HTTPSocket::ErrorConnection},
        {"not an http url", std::string("ftp://127.0.0.1/x?p=") + kSecret, HTTPSocket::ErrorInvalidUrl},
        {"no host", "/x", HTTPSocket::ErrorInvalidUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        socket.Post(c.url);
        // Even a URL that can be refused at once must not raise Error while Post is still running.
        // The event has to come through the event loop, so that a caller can finish its own work
        // after calling Post.
        EXPECT_TRUE(events.errors.empty()) << "raised inside Post";
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        pumpFor(50ms);
        EXPECT_TRUE(events.pages.empty());
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.errors.front(), c.code);
        EXPECT_EQ(socket.ErrorCode(), c.code);
    }

    // The synchronous post reports a failed connection with the socket's own code.
    HTTPSocket socket;
    // A refused connection needs no server, so the blocking form can be tried here as well. It
    // reports by its return value and ErrorCode().
    EXPECT_EQ(socket.Post(refused, 5), "");
    EXPECT_EQ(socket.ErrorCode(), HTTPSocket::ErrorConnection);
}

// Holds a request in the server, gives it up in one of five ways and then lets the server answer.
// The answer that arrives too late is what might raise an event by mistake, so the gate is opened
// only after the action.
TEST_F(HttpSocketTest, AbandonedRequestsNeverRaiseEvents)
{
    enum class Action { SecondPost, Disconnect, Close, CloseControl, Destroy };
    struct Case {
        const char* name;
        Action action;
    };
    const Case cases[] = {
        {"a second post on the busy client", Action::SecondPost},
        {"Disconnect", Action::Disconnect},
        {"Close", Action::Close},
        {"the window closed", Action::CloseControl},
        {"the client destroyed", Action::Destroy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A gate can't be closed again, so each case needs its own server. The new one also starts
        // its counts at zero, which the waits for exactly 1 depend on.
        server = std::make_unique<LocalServer>(std::make_unique<httplib::Server>());
        // Owned through a pointer so that the Destroy case can end the client in the middle of its
        // request; afterwards the pointer is null.
        auto socket = std::make_shared<HTTPSocket>();
        Recorder events;
        events.attach(*socket);
        socket->Post(server->url("/hold"));
        // Waits until the server really has the request. Without this the action could come before
        // anything was sent, and the case would prove little.
        ASSERT_TRUE(pumpUntil([&] { return server->gate.arrived() == 1; }));
        EXPECT_TRUE(socket->isBusy());

        switch (c.action) {
        case Action::SecondPost:
            socket->Post(server->url("/fast"));
            // The second post has to finish while the first is still held, so the later release of
            // the first reply meets a client that has already reported its result.
            ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
            break;
        case Action::Disconnect:
            socket->Disconnect();
            break;
        case Action::Close:
            socket->Close();
            break;
        case Action::CloseControl:
            socket->closeControl();
            EXPECT_TRUE(socket->isGone());
            // A post after the control was closed has to stay silent too: the check below expects
            // no outcome from either request.
            socket->Post(server->url("/fast"));
            break;
        case Action::Destroy:
            socket.reset();
            break;
        }
        server->gate.open();
        // The held handler has now moved on. The 200 ms after it give its reply time to reach the
        // client, where it must be dropped.
        ASSERT_TRUE(pumpUntil([&] { return server->gate.left() == 1; }));
        pumpFor(200ms);

        if (c.action == Action::SecondPost) {
            ASSERT_EQ(events.pages.size(), 1u);
            EXPECT_EQ(events.pages.front().content, "fast");
            EXPECT_TRUE(events.errors.empty());
        } else {
            // Giving up a request isn't reported as an error either: neither a page nor an Error
            // may come.
            EXPECT_EQ(events.outcomes(), 0u);
            if (socket) {
                EXPECT_FALSE(socket->isBusy());
            }
        }
    }
}

// Runs client calls from inside the client's own event: the first page starts a new request, the
// second destroys the client while it is still raising PageReceived. The handler captures the
// pointer by reference, so it holds no share that would keep the client alive.
TEST_F(HttpSocketTest, AHandlerMayStartTheNextRequestOrDropTheClient)
{
    auto socket = std::make_shared<HTTPSocket>();
    std::vector<std::string> contents;
    socket->PageReceived.connect([&](const std::string&, int, const InternetHeaders&, const std::string& content) {
        contents.push_back(content);
        // The content is stored before the client is touched, so the list is complete however the
        // call ends. It receives "body of 200" first and "fast" second, and only the second drops
        // the client.
        if (contents.size() == 1)
            socket->Post(server->url("/fast"));
        else
            socket.reset();
    });
    socket->Post(server->url("/status/200"));
    ASSERT_TRUE(pumpUntil([&] { return !socket; }));
    // Runs whatever was still queued when the client went away. Such leftovers must neither touch
    // the destroyed object nor add a third entry.
    pumpFor(50ms);
    EXPECT_EQ(contents, (std::vector<std::string>{"body of 200", "fast"}));
}

// Eight clients wait on held requests while a ninth asks for /fast. The server has threads to
// spare for that, so a delay could come only from the client side.
TEST_F(HttpSocketTest, ABusyClientHoldsUpNoOtherClient)
{
    std::vector<std::unique_ptr<HTTPSocket>> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.push_back(std::make_unique<HTTPSocket>());
        waiting.back()->Post(server->url("/hold"));
    }
    // The ninth request starts only once the other eight are inside the server, so they really are
    // competing with it.
    ASSERT_TRUE(pumpUntil([&] { return server->gate.arrived() == 8; }));

    HTTPSocket other;
    Recorder events;
    events.attach(other);
    other.Post(server->url("/fast"));
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
    ASSERT_EQ(events.pages.size(), 1u);
    EXPECT_EQ(events.pages.front().content, "fast");
    // No held request has been let go yet, which proves that the answer to /fast didn't wait for
    // one of them.
    EXPECT_EQ(server->gate.left(), 0);
}

// Sends bodies from memory and from a file, asynchronously and synchronously, and compares the raw
// bytes seen on the wire. A parsing server would hide changes to headers or part boundaries, which
// is why RawEchoServer is used here.
TEST_F(HttpSocketTest, PostBodiesGoOutByteExact)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The 17 bytes over 3 MiB make the last read of the file a short one, so a sender that assumes
    // full blocks would be found out.
    const std::string image = randomBytes(3 * 1024 * 1024 + 17, 11);
    const QString imagePath = folder.filePath(QStringLiteral("image.jpg"));
    {
        // The scope closes the file, and so flushes it, before a request reads it.
        QFile file(imagePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image.data(), static_cast<qint64>(image.size()));
    }
    // Has a NUL in the middle, bytes that aren't valid UTF-8 and text that looks like a part
    // boundary. bytesOf keeps what stands after the NUL, which a string built from a plain pointer
    // would lose.
    const std::string binary = bytesOf("--XYZ\r\nname=\"a\"\r\n\r\n\0\x01\xFF\xFE") + "\r\n--XYZ--\r\n";
    const std::string head = "--XYZ\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n";
    // Ends in a NUL that belongs to the data: bytesOf drops only the terminator the compiler adds
    // after it.
    const std::string tail = bytesOf("\r\n--XYZ--\r\n\0");

    // `setBody` prepares the client before the post, and `body` and `contentType` are what must
    // then be seen on the wire.
    struct Case {
        const char* name;
        bool synchronous;
        std::function<void(HTTPSocket&)> setBody;
        std::string body;
        std::string contentType;
    };
    // Written with a comma before the boundary. The client has to send the caller's value as it
    // stands, not in a tidied form.
    const std::string multipart = "multipart/form-data, boundary=XYZ";
    const std::vector<Case> cases = {
        {"bytes with NUL", false, [&](HTTPSocket& s) { s.SetPostContent(binary, multipart); }, binary, multipart},
        {"bytes, synchronous", true, [&](HTTPSocket& s) { s.SetPostContent(binary, multipart); }, binary, multipart},
        {"streamed from a file",
         false,
         [&](HTTPSocket& s) {
             // Bytes, then a file, then bytes: the parts must go out in the order they were added,
             // without anything in between, which is why the expected body is head + image + tail.
             PostBody body;
             body.addBytes(head);
             body.addFile(imagePath.toStdString());
             body.addBytes(tail);
             s.SetPostContent(std::move(body), multipart);
         },
         head + image + tail,
         multipart},
        {"streamed, synchronous",
         true,
         [&](HTTPSocket& s) {
             PostBody body;
             body.addFile(imagePath.toStdString());
             s.SetPostContent(std::move(body), "image/jpeg");
         },
         image,
         "image/jpeg"},
        {"no body and no type", false, [](HTTPSocket&) {}, "", "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that exactly one request can be expected in its list.
        RawEchoServer wire;
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        c.setBody(socket);
        if (c.synchronous) {
            EXPECT_EQ(socket.Post(wire.url("/echo"), 30), "ok");
            EXPECT_EQ(socket.ErrorCode(), 0);
        } else {
            socket.Post(wire.url("/echo"));
            ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
            ASSERT_EQ(events.pages.size(), 1u);
        }
        // Safe to read right after the reply, because the server records a request before it
        // answers it.
        const auto seen = wire.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().head.substr(0, 11), "POST /echo?");
        EXPECT_EQ(seen.front().header("Content-Type"), c.contentType);
        // The length has to be the sum over all the parts, with a file's size included: the image
        // alone gives 3145745. The case without a body has to announce 0.
        EXPECT_EQ(seen.front().header("Content-Length"), std::to_string(c.body.size()));
        // Compared inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of binary
        // data.
        EXPECT_TRUE(seen.front().body == c.body) << "body differs, " << seen.front().body.size() << " bytes";
    }
    // Checked before the missing-file case at the end. Up to here no request may have made Qt log
    // anything, whether or not it shows a URL.
    EXPECT_EQ(loggedMessages(), std::vector<std::string>{}) << "Qt warned about a request";
    {
        // The request line carries the URL as it was encoded: a plus stays a plus.
        RawEchoServer wire;
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        // The query goes out exactly as given: "+" must not become "%2B", "%2B" must not become
        // "+", and the comma, semicolon and quote stay as they are. wire.url() has already written
        // the "?", so the extra parameters start with "&".
        socket.Post(wire.url("/echo") + "&a=1+2&b=%2B,;'");
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        ASSERT_EQ(wire.requests().size(), 1u);
        const std::string requestHead = wire.requests().front().head;
        EXPECT_EQ(requestHead.substr(0, requestHead.find("\r\n")),
                  std::string("POST /echo?login_password=") + kSecret + "&a=1+2&b=%2B,;' HTTP/1.1");
    }

    RawEchoServer wire;
    HTTPSocket socket;
    Recorder events;
    events.attach(socket);
    PostBody missing;
    // Adding a file that doesn't exist raises nothing by itself here; the failure is expected as
    // an Error event after the post.
    missing.addFile(folder.filePath(QStringLiteral("gone.jpg")).toStdString());
    socket.SetPostContent(std::move(missing), "image/jpeg");
    socket.Post(wire.url("/echo"));
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
    EXPECT_EQ(events.errors, std::vector<int>{HTTPSocket::ErrorLocalFile});
    // The missing file has to be noticed before the request goes out, so that the server doesn't
    // receive a head whose body can't follow.
    EXPECT_TRUE(wire.requests().empty());
}

// The synchronous post blocks the calling thread and must not run a nested event loop, since other
// handlers would then run in the middle of the caller's code. Two things are queued beforehand to
// show this: a post by another client and a timer of zero delay.
TEST_F(HttpSocketTest, SynchronousPostGivesUpAfterItsIdleTimeOutWithoutRunningEvents)
{
    // The whole second: a shorter time-out can run out under ThreadSanitizer
    // before the request has even reached the server.
    framework::Seams::instance().timeScale = 1.0;
    HTTPSocket other;
    Recorder otherEvents;
    otherEvents.attach(other);
    other.Post(server->url("/fast"));
    bool queuedEventRan = false;
    // Due at once, so it would fire at the first turn of an event loop on this thread.
    QTimer::singleShot(0, [&] { queuedEventRan = true; });

    HTTPSocket socket;
    const auto started = std::chrono::steady_clock::now();
    // The held request gives no answer within its one second. The post returns an empty string,
    // and the error code tells that apart from an empty reply.
    EXPECT_EQ(socket.Post(server->url("/hold"), 1), "");
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(socket.ErrorCode(), HTTPSocket::ErrorTimedOut);
    EXPECT_FALSE(queuedEventRan);
    EXPECT_EQ(otherEvents.outcomes(), 0u);
    // The request did reach the server, so what ran out was the wait for the reply and not an
    // attempt to connect.
    EXPECT_EQ(server->gate.arrived(), 1);
    // The lower bound leaves 100 ms for the difference between clocks and timers. The upper bound
    // is wide, so a slow machine doesn't fail the test.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 10s);
    // What was held back must be delivered, not lost, once the loop turns again.
    ASSERT_TRUE(pumpUntil([&] { return queuedEventRan && otherEvents.outcomes() == 1; }));
}

// The error code is about the transport: a 500 and a redirect are complete replies and leave it at
// 0, with the body returned as usual.
TEST_F(HttpSocketTest, SynchronousPostSetsErrorCodeZeroForAnyCompleteReply)
{
    // One idle second becomes 500 ms; the trickle lasts twice that with steady progress.
    framework::Seams::instance().timeScale = 0.5;
    struct Case {
        const char* path;
        std::string content;
    };
    const Case cases[] = {
        {"/status/200", "body of 200"},
        {"/status/500", "body of 500"},
        {"/redirect", "moved"},
        {"/trickle", std::string(20, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool queuedEventRan = false;
        QTimer::singleShot(0, [&] { queuedEventRan = true; });
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        // The trickle sends one byte every 50 ms for about a second, twice the scaled time-out of
        // 500 ms. It passes because the time-out measures silence between bytes and not the length
        // of the whole request.
        EXPECT_EQ(socket.Post(server->url(c.path), 1), c.content);
        EXPECT_EQ(socket.ErrorCode(), 0);
        EXPECT_FALSE(queuedEventRan);
        // The post has returned, but an event it had queued would come out only now, so the loop
        // is turned before the count is checked.
        pumpFor(20ms);
        EXPECT_EQ(events.outcomes(), 0u) << "the synchronous post raises no events";
    }
}

// Giving Get a path turns the reply into a file: DownloadComplete is raised in place of
// PageReceived, and the progress reports carry the data as it arrives.
TEST_F(HttpSocketTest, DownloadWritesTheFileAndReportsProgress)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("plinthwayuploader.dmg.zip"));
    HTTPSocket socket;
    Recorder events;
    events.attach(socket);
    const std::string url = server->url("/download");
    socket.Get(url, path.toStdString());
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
    pumpFor(50ms);

    const std::string& expected = LocalServer::downloadBody();
    ASSERT_EQ(events.downloads.size(), 1u);
    EXPECT_TRUE(events.pages.empty());
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(events.downloads.front().url, url);
    EXPECT_EQ(events.downloads.front().status, 200);
    EXPECT_EQ(events.downloads.front().content, path.toStdString());
    EXPECT_EQ(events.downloads.front().headers.value("content-type"), "application/zip");
    EXPECT_TRUE(readFile(path) == expected);

    // The server sends the body in 17 pieces with pauses, so a single report would mean that the
    // client kept its progress back until the end.
    ASSERT_GT(events.progress.size(), 1u);
    std::string streamed;
    std::int64_t previous = 0;
    for (const auto& step : events.progress) {
        // Each report must move forward, so no two may carry the same count, and the total has to
        // be the announced size from the first report on. Put together, the pieces must give the
        // whole body, without a gap or an overlap.
        EXPECT_GT(step.received, previous);
        EXPECT_EQ(step.total, static_cast<std::int64_t>(expected.size()));
        previous = step.received;
        streamed += step.data;
    }
    EXPECT_EQ(previous, static_cast<std::int64_t>(expected.size()));
    EXPECT_TRUE(streamed == expected);
}

// Shows what counts as a finished download and what is refused for the sake of the local disk. The
// HTTP status plays no part in that: a 404 page is written to the file and reported with its
// status.
TEST_F(HttpSocketTest, DownloadOutcomes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString victim = folder.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString link = folder.filePath(QStringLiteral("link.zip"));
    // The link points to a file that holds "keep". Opening the link for writing would change that
    // other file, so the download must be refused with ErrorLocalFile.
    ASSERT_TRUE(QFile::link(victim, link));

    struct Case {
        const char* name;
        const char* path;
        QString file;
        int error;  // 0: a download is reported with this status
        int status;
        std::string written;
    };
    const Case cases[] = {
        {"an error page is still a complete download", "/status/404", folder.filePath("a.zip"), 0, 404, "body of 404"},
        {"missing folder", "/download", folder.filePath("no/such/a.zip"), HTTPSocket::ErrorLocalFile, 0, ""},
        {"symbolic link at the path", "/download", link, HTTPSocket::ErrorLocalFile, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        socket.Get(server->url(c.path), c.file.toStdString());
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        pumpFor(50ms);
        if (c.error == 0) {
            ASSERT_EQ(events.downloads.size(), 1u);
            EXPECT_EQ(events.downloads.front().status, c.status);
            // The body of the error page is in the file, so a caller has to look at the status
            // before it uses what was downloaded.
            EXPECT_EQ(readFile(c.file), c.written);
        } else {
            EXPECT_TRUE(events.downloads.empty());
            EXPECT_EQ(events.errors, std::vector<int>{c.error});
        }
    }
    // Proves that the refusal came before the link's target was opened for writing: had it been
    // truncated, the text would be gone.
    EXPECT_EQ(readFile(victim), "keep");
}

// A test CA and server certificates, written as PEM files into a temporary folder.
class TestCertificates final {
public:
    // The CA comes first, because its key signs both server certificates. "good" names the
    // loopback address that the test URLs use. "elsewhere" comes from the same CA for another
    // host, so its chain is valid and only the check of the host name can reject it.
    TestCertificates()
    {
        caKey_ = EVP_EC_gen("P-256");
        ca_ = makeCertificate(caKey_, "Plinthway Test CA", nullptr, nullptr, nullptr);
        writeCertificate(ca_, caFile());
        for (const auto& [name, san] : {std::pair{"good", "IP:127.0.0.1,DNS:localhost"},
                                        std::pair{"elsewhere", "DNS:elsewhere.example"}}) {
            // A key pair of its own for each server certificate. Key and certificate are freed at
            // the end of the turn, since the servers load them from the files.
            EVP_PKEY* key = EVP_EC_gen("P-256");
            X509* cert = makeCertificate(key, name, san, ca_, caKey_);
            writeCertificate(cert, certFile(name));
            FILE* out = std::fopen(keyFile(name).c_str(), "w");
            // Written without a cipher, so that the servers can load the key without a password.
            PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(out);
            X509_free(cert);
            EVP_PKEY_free(key);
        }
    }
    // The CA is kept until here for its owner's lifetime and freed by hand. The files go away with
    // the temporary folder.
    ~TestCertificates()
    {
        X509_free(ca_);
        EVP_PKEY_free(caKey_);
    }

    std::string caFile() const { return path("ca.pem"); }
    std::string certFile(const std::string& name) const { return path(name + ".pem"); }
    std::string keyFile(const std::string& name) const { return path(name + ".key"); }

private:
    std::string path(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }

    // Builds an extension from its text form and adds it to `cert`. Some values are worked out
    // from the context: "hash" from the subject's public key, "keyid:always" from the issuer's key
    // identifier. A certificate without an issuer stands in as its own.
    static void addExtension(X509* cert, X509* issuer, int nid, const char* value)
    {
        X509V3_CTX context;
        // The context is an uninitialised local, so its configuration database is set to none
        // before it is used.
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // X509_add_ext stores a copy, at the end of the list because of the -1, so the original
        // has to be freed here.
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }

    // Without an issuer it makes a self-signed CA, otherwise a server certificate signed with
    // `issuerKey`. `san` is needed only in the second case. The caller owns the result and frees
    // it.
    X509* makeCertificate(EVP_PKEY* key, const char* commonName, const char* san, X509* issuer, EVP_PKEY* issuerKey)
    {
        X509* cert = X509_new();
        // Versions count from zero in the encoding, so 2 means X.509 version 3, the one that
        // allows extensions.
        X509_set_version(cert, 2);
        // Counted up first, so the CA gets 1, "good" 2 and "elsewhere" 3. Certificates of one
        // issuer must not share a serial number.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial_);
        // Valid from one hour ago to one day ahead, both in seconds from now. The hour behind
        // keeps a small difference in clocks from making the certificate look not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        // Points into the certificate, so adding the entry changes the certificate itself, and the
        // name must not be freed.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        // Needs the public key to be set already. The CA must also carry this identifier before a
        // server certificate is made, because the authority key identifier below is read from it.
        addExtension(cert, issuer, NID_subject_key_identifier, "hash");
        // A server certificate is barred from acting as a CA and is meant for server
        // authentication. The alternative names are what a client matches against the host in its
        // URL.
        if (issuer) {
            addExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
            addExtension(cert, issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
            addExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
            addExtension(cert, issuer, NID_subject_alt_name, san);
            addExtension(cert, issuer, NID_authority_key_identifier, "keyid:always");
        } else {
            addExtension(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
            addExtension(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
        }
        // Has to be the last step: the signature covers everything set above, so a later change
        // would make it invalid. Without an issuer's key the certificate signs itself.
        X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
        return cert;
    }

    static void writeCertificate(X509* cert, const std::string& path)
    {
        FILE* out = std::fopen(path.c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
    }

    QTemporaryDir folder_;
    EVP_PKEY* caKey_ = nullptr;
    X509* ca_ = nullptr;
    long serial_ = 0;
};

// Goes through trust, host name and protocol, with both ways of posting. Two rows use a secure
// client with an http URL: it must speak TLS all the same and check the certificate like the
// others.
TEST_F(HttpSocketTest, TlsVerifiesTheServerAgainstTheConfiguredCa)
{
    const TestCertificates certificates;
    struct Case {
        const char* name;
        bool caGiven;
        const char* serverCert;  // nullptr: a server that speaks no TLS
        bool secureSocket;
        const char* scheme;
        bool synchronous;
        bool succeeds;
    };
    const Case cases[] = {
        {"untrusted certificate", false, "good", false, "https", false, false},
        {"untrusted certificate, synchronous", false, "good", false, "https", true, false},
        {"CA from the setting", true, "good", false, "https", false, true},
        {"CA from the setting, synchronous", true, "good", false, "https", true, true},
        {"certificate for another host", true, "elsewhere", false, "https", false, false},
        {"certificate for another host, synchronous", true, "elsewhere", false, "https", true, false},
        {"secure client sends an http URL over TLS", true, "good", true, "http", false, true},
        {"secure client still verifies", false, "good", true, "http", false, false},
        {"a server without TLS", true, nullptr, false, "https", false, false},
        {"a server without TLS, synchronous", true, nullptr, false, "https", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is read from the environment, so it takes effect with the reload that
        // follows. The other branch clears what the row before may have left.
        if (c.caGiven)
            setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
        else
            unsetenv("PLINTHWAY_CA_FILE");
        framework::Settings::reload();
        if (c.serverCert) {
            auto tls = std::make_unique<httplib::SSLServer>(certificates.certFile(c.serverCert).c_str(),
                                                            certificates.keyFile(c.serverCert).c_str());
            // An SSL server that failed to load its certificate or key would refuse connections
            // and look like the failure some rows expect, so this is ruled out first.
            ASSERT_TRUE(tls->is_valid());
            server = std::make_unique<LocalServer>(std::move(tls));
        } else {
            server = std::make_unique<LocalServer>(std::make_unique<httplib::Server>());
        }
        // A certificate that fails its check is told apart from a handshake that failed.
        const int failure = c.serverCert ? HTTPSocket::ErrorCertificate : HTTPSocket::ErrorSecureConnection;

        std::unique_ptr<HTTPSocket> socket =
            c.secureSocket ? std::make_unique<HTTPSecureSocket>() : std::make_unique<HTTPSocket>();
        EXPECT_EQ(socket->Secure(), c.secureSocket);
        Recorder events;
        events.attach(*socket);
        // The scheme comes from the row and not from the server. In the rows with a secure client
        // the URL says http while the server speaks TLS, and the page must still report the URL as
        // it was given.
        const std::string url = server->url("/status/200", c.scheme);
        if (c.synchronous) {
            const std::string content = socket->Post(url, 30);
            EXPECT_EQ(content, c.succeeds ? "body of 200" : "");
            // Rows with a certificate expect ErrorCertificate when they fail. The plain server
            // can't answer a TLS handshake at all, so it leads to ErrorSecureConnection.
            EXPECT_EQ(socket->ErrorCode(), c.succeeds ? 0 : failure);
        } else {
            socket->Post(url);
            ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
            pumpFor(50ms);
        }
        // A connection that fails its check carries no byte of the request.
        EXPECT_EQ(server->requests(), c.succeeds ? 1 : 0);
        // A synchronous post has been checked by its return value and error code; the rest looks
        // at events.
        if (c.synchronous)
            continue;
        if (c.succeeds) {
            ASSERT_EQ(events.pages.size(), 1u);
            EXPECT_EQ(events.pages.front().status, 200);
            EXPECT_EQ(events.pages.front().url, url);
            EXPECT_TRUE(events.errors.empty());
        } else {
            EXPECT_TRUE(events.pages.empty());
            EXPECT_EQ(events.errors, std::vector<int>{failure});
        }
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// Without an extra CA file a server is checked against the system's
// certificates: the bundle file and the folder of hashed certificates, both
// where OpenSSL's environment points. The system's certificates are read
// once per process, so each case runs in a fresh one.
TEST_F(HttpSocketTest, TlsWithoutASettingTrustsTheSystemsCertificates)
{
    // This style starts the test program again for each EXPECT_EXIT and runs this test anew up to
    // that statement. The child therefore has read no certificates yet, and it isn't a fork of a
    // process whose server threads are already running. It also makes its own test certificates.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TestCertificates certificates;
    struct Case {
        const char* name;
        bool inFolder;  // the CA in SSL_CERT_DIR under its hash, else SSL_CERT_FILE
        const char* serverCert;
        bool succeeds;
    };
    const Case cases[] = {
        {"the system's bundle", false, "good", true},
        {"the system's bundle, a certificate for another host", false, "elsewhere", false},
        {"the system's folder", true, "good", true},
        {"the system's folder, a certificate for another host", true, "elsewhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs in the child process and ends it, so its changes to the environment don't reach the
        // test program and nothing needs to be put back.
        const auto connect = [&] {
            unsetenv("PLINTHWAY_CA_FILE");
            if (c.inFolder) {
                FILE* in = std::fopen(certificates.caFile().c_str(), "r");
                X509* ca = PEM_read_X509(in, nullptr, nullptr, nullptr);
                std::fclose(in);
                // The process id keeps the folders of the cases apart, since each child has its
                // own.
                const std::string folder = QDir::tempPath().toStdString() + "/plinthway-certs-" + std::to_string(getpid());
                std::filesystem::create_directories(folder);
                char hashed[32];
                // OpenSSL looks in such a folder for a file named after the hash of the subject:
                // eight hex digits, then a dot and a counter for equal hashes. A hash of 0x1a2b3c
                // gives "001a2b3c.0". Under its plain name the CA would not be found.
                std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(ca));
                std::filesystem::copy_file(certificates.caFile(), folder + "/" + hashed,
                                           std::filesystem::copy_options::overwrite_existing);
                X509_free(ca);
                setenv("SSL_CERT_DIR", folder.c_str(), 1);
            } else {
                setenv("SSL_CERT_FILE", certificates.caFile().c_str(), 1);
            }
            framework::Settings::reload();
            // Two servers: the second connection's store is made from what
            // the first one read.
            bool allAsExpected = true;
            for (int i = 0; i < 2; ++i) {
                server = std::make_unique<LocalServer>(std::make_unique<httplib::SSLServer>(
                    certificates.certFile(c.serverCert).c_str(), certificates.keyFile(c.serverCert).c_str()));
                HTTPSocket socket;
                const std::string content = socket.Post(server->url("/status/200", "https"), 30);
                // Once a turn has failed the result stays false, so the second connection can't
                // cover up a failure of the first.
                allAsExpected = allAsExpected && content == (c.succeeds ? "body of 200" : "")
                                && socket.ErrorCode() == (c.succeeds ? 0 : HTTPSocket::ErrorCertificate);
            }
            // Leaves at once, without destructors or a return into the test framework. The exit
            // code is the only thing that carries the result to the parent, which expects 0.
            std::_Exit(allAsExpected ? 0 : 1);
        };
        EXPECT_EXIT(connect(), ::testing::ExitedWithCode(0), "");
    }
}

// Applies a table of mixed values, as a window's design data holds them, and reads some back
// through the getters. A name the client doesn't know is refused with false.
TEST_F(HttpSocketTest, DesignSettingsApplyFromAPropertyTable)
{
    HTTPSecureSocket socket;
    socket.applyProperties({{"Name", std::string("HTTPSocketSignature")},
                            {"ConnectionType", 2},
                            {"Secure", true},
                            {"CertificatePassword", std::string()},
                            {"Address", std::string("127.0.0.1")},
                            {"Port", 0},
                            {"httpProxyAddress", std::string()},
                            {"httpProxyPort", 0},
                            {"yield", false}});
    EXPECT_EQ(socket.ConnectionType(), 2);
    EXPECT_TRUE(socket.Secure());
    EXPECT_EQ(socket.Address(), "127.0.0.1");
    EXPECT_FALSE(socket.applyProperty("Left", 10));

    // A URL that names no host goes to the preset address and port.
    HTTPSocket plain;
    plain.applyProperties({{"Address", std::string("127.0.0.1")}, {"Port", server->port()}});
    // The URL is just a path with a query. Host and port come from the two properties set above,
    // and the scheme is left to the client; the reply shows that the request reached the fixture's
    // server.
    EXPECT_EQ(plain.Post(std::string("/status/200?p=") + kSecret, 30), "body of 200");
}


// The client's end of each connection to `port` in this process: whether it sends without delay.
std::vector<bool> clientNoDelayTo(int port)
{
    std::vector<bool> found;
    // Linux lists the open descriptors of the process in this folder. Both ends of the test's
    // connections are in it, because the servers run in the same process.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        // Skips what isn't a connected IPv4 socket, for which getpeername fails or gives another
        // family. The port check then drops the server's side: its peer is the client's own random
        // port, while the client's peer is `port`. One entry is therefore left per open client
        // connection, and tests also use the size of the result to count connections.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != port)
            continue;
        int noDelay = 0;
        socklen_t optionSize = sizeof noDelay;
        ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &optionSize);
        found.push_back(noDelay != 0);
    }
    return found;
}

TEST_F(HttpSocketTest, ConnectionsSendWithoutWaitingForAcknowledgements)
{
    // With Nagle's algorithm a post's body waits for the server's delayed
    // acknowledgement of the headers, tens of milliseconds every request.
    HTTPSocket socket;
    Recorder events;
    events.attach(socket);
    // A large body makes the request longer than its headers, which is the case where the delay
    // described above would be felt.
    socket.SetPostContent(std::string(100 * 1024, 'x'), "application/octet-stream");
    socket.Post(server->url("/status/200"));
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
    ASSERT_EQ(events.pages.size(), 1u);
    // Looked up after the reply, so the list has the entry only if the client kept the connection
    // open.
    const std::vector<bool> kept = clientNoDelayTo(server->port());
    ASSERT_EQ(kept.size(), 1u) << "the kept-alive connection";
    EXPECT_TRUE(kept.front());
}

TEST_F(HttpSocketTest, AnIdleConnectionServesTheNextClientButNeverTwoAtOnce)
{
    // Makes a client of its own for each call and destroys it on return, so a connection that is
    // used again must have outlived the client that opened it.
    const auto answered = [this] {
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        socket.Post(server->url("/fast"));
        // False if nothing came in time or if the outcome was an error. Both end the test through
        // ASSERT_TRUE.
        return pumpUntil([&] { return events.outcomes() > 0; }) && events.pages.size() == 1;
    };
    // One after the other, three clients go over one kept-alive connection.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(answered());
    // A count of 1 after three clients means that the second and the third used the first one's
    // connection.
    EXPECT_EQ(clientNoDelayTo(server->port()).size(), 1u);

    // A held request keeps its connection to itself: the next client opens
    // another, and gets its answer at once.
    HTTPSocket held;
    held.Post(server->url("/hold"));
    ASSERT_TRUE(pumpUntil([&] { return server->gate.arrived() == 1; }));
    ASSERT_TRUE(answered());
    // The held request has one connection and the client after it another: sharing would have
    // queued the second request behind the held one.
    EXPECT_EQ(clientNoDelayTo(server->port()).size(), 2u);
    // The gate is still closed, so the answer above really came while the first request was
    // waiting.
    EXPECT_EQ(server->gate.left(), 0);
}

TEST_F(HttpSocketTest, AConnectionTheServerClosedWhileIdleIsMadeAnew)
{
    // Servers close kept-alive connections that stay idle for a while; the
    // next request must not fail for it, over TLS (where the close leaves
    // an alert to read) or not.
    const TestCertificates certificates;
    setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
    framework::Settings::reload();
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        std::unique_ptr<httplib::Server> listener =
            tls ? std::make_unique<httplib::SSLServer>(certificates.certFile("good").c_str(),
                                                       certificates.keyFile("good").c_str())
                : std::make_unique<httplib::Server>();
        // The server drops a connection that has been idle for one second. The pause of 1.5 s
        // before the second post is longer, so by then the connection the client kept is dead.
        listener->set_keep_alive_timeout(1);
        server = std::make_unique<LocalServer>(std::move(listener));
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        for (int i = 0; i < 2; ++i) {
            if (i > 0)
                pumpFor(1500ms);
            socket.Post(server->url("/fast", tls ? "https" : "http"));
            // The outcomes add up over the turns: more than 0 after the first post, more than 1
            // after the second.
            ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > static_cast<std::size_t>(i); }));
        }
        EXPECT_EQ(events.pages.size(), 2u);
        // The text after << is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(events.errors.empty()) << events.errors.front();
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// The path in the setting stays the same while the file behind it changes, and the settings aren't
// reloaded in between. The client has to notice the new content by itself. Both CAs carry the same
// name but have different keys, so the wrong one fails on the signature.
TEST_F(HttpSocketTest, ACaFileRewrittenInPlaceIsReadAgain)
{
    const TestCertificates trusted;
    const TestCertificates other;
    QTemporaryDir folder;
    const std::string caFile = folder.filePath("ca.pem").toStdString();
    setenv("PLINTHWAY_CA_FILE", caFile.c_str(), 1);
    framework::Settings::reload();
    auto tls = std::make_unique<httplib::SSLServer>(trusted.certFile("good").c_str(), trusted.keyFile("good").c_str());
    ASSERT_TRUE(tls->is_valid());
    server = std::make_unique<LocalServer>(std::move(tls));

    // A new client each time, so that each request makes a new connection.
    for (const auto& [from, succeeds] : {std::pair{&trusted, true}, std::pair{&other, false}, std::pair{&trusted, true}}) {
        // QFile::copy refuses to overwrite a file, so the old one is removed first.
        QFile::remove(QString::fromStdString(caFile));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(from->caFile()), QString::fromStdString(caFile)));
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        socket.Post(server->url("/status/200", "https"));
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        // The order is trusted, foreign, trusted. The second turn shows that the old CA isn't
        // remembered, the third that a failure isn't either.
        EXPECT_EQ(events.pages.size(), succeeds ? 1u : 0u);
        EXPECT_EQ(events.errors, succeeds ? std::vector<int>{} : std::vector<int>{HTTPSocket::ErrorCertificate});
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// The time-out counts from the last sign of progress, for the default value as well as for one set
// on the client.
TEST_F(HttpSocketTest, ARequestWithoutProgressForItsTimeOutEndsAsTimedOut)
{
    // A hundredth of real time: a time-out of 20 s becomes 200 ms.
    framework::Seams::instance().timeScale = 0.01;
    struct Case {
        const char* name;
        const char* path;
        int timeoutSeconds;
        bool timesOut;
    };
    // 100 s at this scale is one second; the trickle's gaps are 50 ms.
    const Case cases[] = {
        {"no answer within the default time-out", "/hold", 0, true},
        {"no answer within a time-out of its own", "/hold", 20, true},
        {"steady progress slower in all than the time-out", "/trickle", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server = std::make_unique<LocalServer>(std::make_unique<httplib::Server>());
        HTTPSocket socket;
        // A 0 in the table leaves the client's own default in place.
        if (c.timeoutSeconds > 0)
            socket.setTimeoutSeconds(c.timeoutSeconds);
        Recorder events;
        events.attach(socket);
        const auto started = std::chrono::steady_clock::now();
        socket.Post(server->url(c.path));
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }, 20s));
        const auto waited = std::chrono::steady_clock::now() - started;
        if (c.timesOut) {
            EXPECT_TRUE(events.pages.empty());
            EXPECT_EQ(events.errors, std::vector<int>{HTTPSocket::ErrorTimedOut});
            EXPECT_EQ(socket.ErrorCode(), HTTPSocket::ErrorTimedOut);
            // The time-out in seconds times 10 gives scaled milliseconds: the default of 60 s is
            // 600 ms, 20 s is 200 ms. The check asks for nine tenths, 540 and 180 ms, so a timer
            // that fires slightly early doesn't fail it.
            const auto expected = std::chrono::milliseconds((c.timeoutSeconds > 0 ? c.timeoutSeconds : 60) * 10);
            EXPECT_GE(waited, expected * 9 / 10);
        } else {
            // The trickle takes about a second, five times its time-out of 200 ms, but no gap in
            // it is longer than about 50 ms.
            EXPECT_EQ(events.pages.size(), 1u);
            EXPECT_TRUE(events.errors.empty());
        }
        EXPECT_FALSE(socket.isBusy());
    }
}

// The limit itself is still allowed: 16,777,216 bytes pass and one more fails. The excess has to
// be caught with and without a Content-Length, as in the second case it shows only while the body
// is coming in.
TEST_F(HttpSocketTest, AReplyLongerThanTheCapEndsAsAFailureAndADownloadHasNone)
{
    constexpr std::size_t kCap = 16 * 1024 * 1024;
    struct Case {
        const char* name;
        std::size_t length;
        bool announced;
        bool fails;
    };
    const Case cases[] = {
        {"announced, at the cap", kCap, true, false},
        {"announced, one byte over", kCap + 1, true, true},
        {"in chunks, one byte over", kCap + 1, false, true},
    };
    for (const auto& c : cases) {
        for (const bool synchronous : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (synchronous ? ", synchronous" : ""));
            // The last part of the path selects the form of the reply: 1 announces the length, 0
            // sends chunks.
            const std::string url = server->url("/long/" + std::to_string(c.length) + (c.announced ? "/1" : "/0"));
            HTTPSocket socket;
            Recorder events;
            events.attach(socket);
            std::string content;
            if (synchronous) {
                content = socket.Post(url, 30);
            } else {
                socket.Post(url);
                ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
                if (!events.pages.empty())
                    content = events.pages.front().content;
            }
            EXPECT_EQ(socket.ErrorCode(), c.fails ? HTTPSocket::ErrorNetwork : 0);
            // A failed request gives no content at all, not the part that came in before the cap
            // was passed.
            EXPECT_EQ(content.size(), c.fails ? 0u : c.length);
            if (!synchronous) {
                EXPECT_EQ(events.errors.size(), c.fails ? 1u : 0u);
            }
        }
    }

    // The installer goes to a file, however long it is.
    QTemporaryDir folder;
    const std::string path = folder.filePath("installer.zip").toStdString();
    HTTPSocket socket;
    Recorder events;
    events.attach(socket);
    // One byte over the cap for pages, which is enough to show that a reply written to a file
    // isn't held to it.
    socket.Get(server->url("/long/" + std::to_string(kCap + 1) + "/1"), path);
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
    ASSERT_EQ(events.downloads.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(path), kCap + 1);
}

// Sends each connection the start of a reply and holds it open, silent,
// until the client lets it go: what comes after those bytes never comes.
class HeldReplyServer final {
public:
    // `start` is sent as it is and should be a head with at most a part of its body. The listener
    // must exist before the thread that polls it.
    explicit HeldReplyServer(std::string start) : start_(std::move(start))
    {
        listener_ = testsupport::loopbackListener(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~HeldReplyServer()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/held?p=" + kSecret; }

private:
    void serve()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string head;
            char buffer[4096];
            // Reads the request's head before sending, so the reply doesn't come ahead of the
            // request. A client that goes away early ends the loop as well.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            ::send(connection, start_.data(), start_.size(), MSG_NOSIGNAL);
            // Drops whatever else the client sends and waits for it to close. Only then is the
            // next connection accepted, so a client that gave up on a reply without closing would
            // keep the next request waiting.
            while (!stopping_) {
                pollfd readable{connection, POLLIN, 0};
                if (::poll(&readable, 1, 20) > 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
            ::close(connection);
        }
    }

    const std::string start_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A reply that announces more than the cap fails as soon as its head is in,
// as the transport's error: its body, still to come, is never waited for.
TEST_F(HttpSocketTest, AReplyAnnouncingMoreThanTheCapFailsBeforeItsBodyIsRead)
{
    // A request that waited for the body would end at its time-out, 60 s
    // (the synchronous one's 30 s) at this scale a few seconds.
    framework::Seams::instance().timeScale = 0.05;
    constexpr std::int64_t kCap = 16 * 1024 * 1024;
    struct Case {
        const char* name;
        std::int64_t announced;
    };
    // The second length is 2^40 bytes, which doesn't fit into 32 bits: cut down to that size it
    // would read as 0 and pass for a small reply.
    const Case cases[] = {
        {"one byte over", kCap + 1},
        {"a terabyte", std::int64_t{1} << 40},
    };
    for (const auto& c : cases) {
        // A thousand bytes of the body follow the head, so there is something to read for a client
        // that doesn't stop at the head.
        HeldReplyServer held("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                             + std::to_string(c.announced) + "\r\n\r\n" + std::string(1000, 'z'));
        for (const bool synchronous : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (synchronous ? ", synchronous" : ""));
            HTTPSocket socket;
            Recorder events;
            events.attach(socket);
            std::string content;
            if (synchronous) {
                content = socket.Post(held.url(), 30);
            } else {
                socket.Post(held.url());
                ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
                EXPECT_EQ(events.errors, std::vector<int>{HTTPSocket::ErrorNetwork});
                EXPECT_TRUE(events.pages.empty());
                // Refusing at the head means that the bytes already waiting aren't reported
                // either.
                EXPECT_TRUE(events.progress.empty()) << "a byte of the body was read";
            }
            // A client that waited for the body would end with ErrorTimedOut, so this code also
            // tells when the request was given up.
            EXPECT_EQ(socket.ErrorCode(), HTTPSocket::ErrorNetwork);
            EXPECT_EQ(content, "");
        }
    }
}

// Answers each connection once with a fixed reply, then ends it with a TLS
// close_notify or a bare close of the socket (plain: always a bare close).
class OneReplyServer final {
public:
    // Passing certificates makes it a TLS server with the "good" certificate, null a plain one.
    // From then on `context_` decides: url() takes the scheme from it and serve() the protocol. It
    // is filled in before the thread starts, because serve() reads it without a lock.
    OneReplyServer(const TestCertificates* tls, std::string reply, bool closeNotify)
        : reply_(std::move(reply))
        , closeNotify_(closeNotify)
    {
        if (tls) {
            context_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_file(context_, tls->certFile("good").c_str(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(context_, tls->keyFile("good").c_str(), SSL_FILETYPE_PEM);
        }
        listener_ = testsupport::loopbackListener(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread may be using the context for a connection, so the context is freed only after the
    // join.
    ~OneReplyServer()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
        if (context_)
            SSL_CTX_free(context_);
    }
    std::string url() const
    {
        return std::string(context_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/x?p=" + kSecret;
    }

private:
    // Takes one connection after another, reads the request's head, sends the fixed reply and ends
    // the connection in the chosen way.
    void serve()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            SSL* ssl = nullptr;
            if (context_) {
                ssl = SSL_new(context_);
                SSL_set_fd(ssl, connection);
                // A client that rejects the certificate or breaks off leaves the handshake
                // unfinished. The server drops that connection and goes on to the next.
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    ::close(connection);
                    continue;
                }
            }
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                // Reads through TLS or straight from the socket. Both calls give 0 or less at the
                // end or on an error, so one check serves the two.
                const int got = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                                    : static_cast<int>(::recv(connection, buffer, sizeof buffer, 0));
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            if (ssl) {
                SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
                // SSL_shutdown sends the close_notify that marks a proper end of the data. Without
                // it the client sees just the socket closing, which could also be a cut. SSL_free
                // doesn't close the socket, so that is done separately below.
                if (closeNotify_)
                    SSL_shutdown(ssl);
                SSL_free(ssl);
            } else {
                ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::close(connection);
        }
    }

    std::string reply_;
    bool closeNotify_ = false;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Without a length, the end of the connection is the only end a body has, and it can be trusted
// only if TLS confirms it with a close_notify. A bare close might have cut the body anywhere, so
// it must fail, also over plain HTTP. A reply shorter than its announced length fails however it
// was closed.
TEST_F(HttpSocketTest, AReplyCutOffByABareCloseIsAFailure)
{
    const TestCertificates certificates;
    setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
    framework::Settings::reload();
    const std::string noLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody until the close";
    const std::string shortLength = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nshort";
    struct Case {
        const char* name;
        bool tls;
        const std::string* reply;
        bool closeNotify;
        bool complete;
    };
    const Case cases[] = {
        {"TLS, no length, close_notify", true, &noLength, true, true},
        {"TLS, no length, bare close", true, &noLength, false, false},
        {"TLS, short length, close_notify", true, &shortLength, true, false},
        {"plain, no length, bare close", false, &noLength, false, false},
        {"plain, short length", false, &shortLength, false, false},
    };
    for (const auto& c : cases) {
        // One server answers both turns of the inner loop, as it goes on accepting after each
        // reply.
        OneReplyServer oneReply(c.tls ? &certificates : nullptr, *c.reply, c.closeNotify);
        for (const bool synchronous : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (synchronous ? ", synchronous" : ""));
            HTTPSocket socket;
            Recorder events;
            events.attach(socket);
            std::string content;
            if (synchronous) {
                content = socket.Post(oneReply.url(), 30);
            } else {
                socket.Post(oneReply.url());
                ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
                if (!events.pages.empty())
                    content = events.pages.front().content;
                EXPECT_EQ(events.errors, c.complete ? std::vector<int>{} : std::vector<int>{HTTPSocket::ErrorConnection});
            }
            EXPECT_EQ(socket.ErrorCode(), c.complete ? 0 : HTTPSocket::ErrorConnection);
            // In the failed cases some body bytes did arrive, but they must not be handed to the
            // caller.
            EXPECT_EQ(content, c.complete ? "body until the close" : "");
        }
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// Answers each connection with a head or body that goes on and on: `prefix`,
// then `unit` again and again until `floodBytes` of it have gone out, then
// `suffix`, which ends the reply properly. A client that gives up closes the
// connection and so cuts the flood short.
class FloodServer final {
public:
    // `floodBytes` is a lower bound: the flood is made of whole units, so it is rounded up to the
    // next one.
    struct Reply {
        std::string prefix;
        std::string unit;
        std::size_t floodBytes = 0;
        std::string suffix;
    };

    FloodServer(const TestCertificates* tls, Reply reply)
        : reply_(std::move(reply))
    {
        if (tls) {
            context_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_file(context_, tls->certFile("good").c_str(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(context_, tls->keyFile("good").c_str(), SSL_FILETYPE_PEM);
        }
        listener_ = testsupport::loopbackListener(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // Ends the thread before it frees what the thread uses. A reply still going out is finished or
    // fails first, as the flag is looked at between connections.
    ~FloodServer()
    {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
        if (context_)
            SSL_CTX_free(context_);
    }
    std::string url() const
    {
        return std::string(context_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/x?p=" + kSecret;
    }
    // Replies whose flood the client cut short, once `replies` have ended.
    int cutShort(int replies) const
    {
        // A client has its result before the server has noticed the closed connection, so reading
        // the count at once could miss the last reply. This waits until enough replies have ended,
        // one way or the other, or 30 s have passed.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (cutShort_ + sentWhole_ < replies && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return cutShort_;
    }

private:
    void serve()
    {
        // A client that closes on the flood makes the writes fail, never end the tests.
        sigset_t pipe;
        // OpenSSL writes to the socket without the flag that suppresses SIGPIPE, so the signal is
        // blocked for this thread. A write to a closed connection then just returns an error.
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Ten seconds for a write that can't go on. A client that neither reads nor closes
            // would otherwise hold this thread for good and the destructor with it. A write that
            // runs out of time counts as cut short.
            const timeval patience{10, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            SSL* ssl = nullptr;
            if (context_) {
                ssl = SSL_new(context_);
                SSL_set_fd(ssl, connection);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    ::close(connection);
                    continue;
                }
            }
            // True only if every byte was taken. A short write is treated like a failure and ends
            // the reply.
            const auto send = [&](const std::string& bytes) {
                return ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size())
                           : ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                 == static_cast<ssize_t>(bytes.size());
            };
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int got = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                                    : static_cast<int>(::recv(connection, buffer, sizeof buffer, 0));
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            // The flood goes out in blocks of whole units, at least floodBytes of them.
            const std::size_t unitsPerBlock = std::max<std::size_t>(1, 64 * 1024 / reply_.unit.size());
            // Many units are joined into one block of up to 64 KiB, so a flood of single letters
            // doesn't cost a system call for each. A unit longer than that makes a block by
            // itself.
            std::string block;
            for (std::size_t i = 0; i < unitsPerBlock; ++i)
                block += reply_.unit;
            // Rounds up: 10 bytes of an 8-byte unit make two units. The 1200 bytes of short header
            // lines, 8 bytes each, make exactly 150.
            std::size_t units = (reply_.floodBytes + reply_.unit.size() - 1) / reply_.unit.size();
            bool whole = send(reply_.prefix);
            // The last turn sends only the units that are left, and the subtraction uses the same
            // minimum, so the unsigned count ends at 0 and doesn't wrap. A failed write ends the
            // loop early.
            for (; whole && units > 0; units -= std::min(units, unitsPerBlock))
                whole = send(block.substr(0, std::min(units, unitsPerBlock) * reply_.unit.size()));
            // The suffix would complete the reply, so it goes out only after the entire flood.
            whole = whole && send(reply_.suffix);
            // Counted after the last write, once per answered connection; handshakes that failed
            // aren't counted. cutShort() waits for the sum of the two.
            ++(whole ? sentWhole_ : cutShort_);
            if (ssl)
                SSL_free(ssl);
            ::close(connection);
        }
    }

    Reply reply_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    // Changed by the server's thread while cutShort() polls them from the test's.
    std::atomic<int> cutShort_{0};
    std::atomic<int> sentWhole_{0};
    std::thread thread_;
};

// A peer that keeps sending a head (or the lines around a chunked body's
// pieces) is cut off once the head passes its bound, like a body past its
// cap; heads within the bounds are read as ever.
TEST_F(HttpSocketTest, AReplyHeadPastItsBoundEndsAsAFailure)
{
    const TestCertificates certificates;
    setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
    framework::Settings::reload();
    // Far more than the buffers between the two ends are likely to hold, so a client that stops
    // reading and closes makes the writes fail. The short floods can be sent whole even if the
    // client then rejects them.
    constexpr std::size_t kFlood = 32 * 1024 * 1024;
    const std::string ok = "Content-Length: 2\r\n\r\nok";
    struct Case {
        const char* name;
        FloodServer::Reply reply;
        bool fails;
    };
    // The small rows lie on both sides of the bounds. 150 lines of 8 bytes fail although they are
    // just 1200 bytes, so their number is what counts; 90 lines of 600 bytes, 54,000 in all, pass.
    // A reason of 900 letters passes and one of 4096 fails. In the last row each unit of 512 bytes
    // is a chunk with one byte of body, and 20 of them are allowed.
    const Case cases[] = {
        {"header lines without end", {"HTTP/1.1 200 OK\r\n", "X-Pad: abcdefghij\r\n", kFlood, ok}, true},
        {"one header line without end", {"HTTP/1.1 200 OK\r\nX-Pad: ", "a", kFlood, "\r\n" + ok}, true},
        {"a status line without end", {"HTTP/1.1 200 ", "a", kFlood, "\r\n" + ok}, true},
        {"a chunk-size line without end",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=", "a", kFlood, "\r\nok\r\n0\r\n\r\n"},
         true},
        {"a trailer line without end",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Trailer: ", "a", kFlood,
          "\r\n\r\n"},
         true},
        {"too many short header lines", {"HTTP/1.1 200 OK\r\n", "X-P: a\r\n", 150 * 8, ok}, true},
        {"a status line of 4 KiB", {"HTTP/1.1 200 ", "a", 4096, "\r\n" + ok}, true},
        {"a long head within the bounds", {"HTTP/1.1 200 OK\r\n", "X-Pad: " + std::string(591, 'p') + "\r\n", 90 * 600, ok},
         false},
        {"a long reason within its bound", {"HTTP/1.1 200 ", "a", 900, "\r\n" + ok}, false},
        {"chunked within the bounds",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1;note=" + std::string(500, 'n') + "\r\nk\r\n",
          20 * 512, "2\r\nok\r\n0\r\n\r\n"},
         false},
    };
    for (const auto& c : cases) {
        for (const bool tls : {false, true}) {
            // One server for the asynchronous and the synchronous turn, so two replies are waited
            // for after the inner loop.
            FloodServer flood(tls ? &certificates : nullptr, c.reply);
            for (const bool synchronous : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (tls ? ", TLS" : ", plain") + (synchronous ? ", synchronous" : ""));
                HTTPSocket socket;
                Recorder events;
                events.attach(socket);
                std::string content;
                if (synchronous) {
                    content = socket.Post(flood.url(), 30);
                } else {
                    socket.Post(flood.url());
                    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
                    if (!events.pages.empty())
                        content = events.pages.front().content;
                    EXPECT_EQ(events.errors, c.fails ? std::vector<int>{HTTPSocket::ErrorNetwork} : std::vector<int>{});
                }
                // A head past its bound is reported as ErrorNetwork, like a body past the cap, and
                // not as a lost connection.
                EXPECT_EQ(socket.ErrorCode(), c.fails ? HTTPSocket::ErrorNetwork : 0);
                // Only the last two characters are compared, because the row with chunks has
                // twenty "k" before its "ok". The minimum keeps the start in range if the content
                // is shorter than two.
                EXPECT_EQ(c.fails ? content : content.substr(content.size() - std::min<std::size_t>(content.size(), 2)),
                          c.fails ? "" : "ok");
            }
            // What was never read never piled up: the client closed on the flood.
            EXPECT_EQ(flood.cutShort(2), c.reply.floodBytes == kFlood ? 2 : 0) << c.name << (tls ? ", TLS" : ", plain");
        }
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// A download into a file is bounded (1 GiB), and one that announces more
// than the file's disk has room for is not begun.
TEST_F(HttpSocketTest, ADownloadIsBoundedAndMustFitOnItsDisk)
{
    constexpr std::int64_t kMiB = 1024 * 1024;
    constexpr std::int64_t kGiB = 1024 * kMiB;
    // Announces `length` but sends `sent` bytes. The two differ where the client should refuse the
    // reply at its head, so no gigabyte has to be sent.
    const auto announcing = [](std::int64_t length, std::size_t sent) {
        return FloodServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n", "z",
                                  sent, ""};
    };
    // Chunks of 4 KiB.
    const std::string chunk = "1000\r\n" + std::string(4096, 'z') + "\r\n";
    // "1000" is the size in hexadecimal, 4096 bytes. The flood is a whole number of units, so
    // exactly `chunks` of them go out: 256 make 1 MiB of data, and one more goes 4096 bytes over
    // the limit.
    const auto chunked = [&](std::size_t chunks) {
        return FloodServer::Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunk,
                                  chunks * chunk.size(), "0\r\n\r\n"};
    };
    struct Case {
        const char* name;
        std::optional<std::int64_t> limit;  // the seam; none: the program's own
        FloodServer::Reply reply;
        int error;  // 0: downloaded whole
    };
    // For the row about the disk the limit is raised to 2^62, so that the announced 2^50 bytes get
    // past it and the check for free space is what refuses them. That is an error of the local
    // file and not of the network.
    const Case cases[] = {
        {"announced, at the limit", kMiB, announcing(kMiB, kMiB), 0},
        {"announced, one byte over", kMiB, announcing(kMiB + 1, kMiB + 1), HTTPSocket::ErrorNetwork},
        {"in chunks, past the limit", kMiB, chunked(257), HTTPSocket::ErrorNetwork},
        {"in chunks, within it", kMiB, chunked(256), 0},
        {"announced, over the program's own limit", std::nullopt, announcing(kGiB + 1, 32 * kMiB),
         HTTPSocket::ErrorNetwork},
        {"announced, more than the disk holds", std::int64_t{1} << 62, announcing(std::int64_t{1} << 50, 32 * kMiB),
         HTTPSocket::ErrorLocalFile},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, also to nothing, so that the limit of the row before doesn't stay in
        // force.
        framework::Seams::instance().downloadLimitBytes = c.limit;
        FloodServer flood(nullptr, c.reply);
        const std::string path = folder.filePath("installer.zip").toStdString();
        HTTPSocket socket;
        Recorder events;
        events.attach(socket);
        socket.Get(flood.url(), path);
        ASSERT_TRUE(pumpUntil([&] { return events.outcomes() > 0; }));
        EXPECT_EQ(events.errors, c.error == 0 ? std::vector<int>{} : std::vector<int>{c.error});
        EXPECT_EQ(events.downloads.size(), c.error == 0 ? 1u : 0u);
        if (c.error == 0) {
            // The two rows that succeed both come to 1 MiB, whichever way the data was sent; for
            // the chunks this also shows that their size lines aren't in the file.
            EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kMiB));
        }
        // What was refused at its head never came in: the client closed on it.
        if (c.reply.floodBytes >= 32 * kMiB) {
            EXPECT_EQ(flood.cutShort(1), 1);
        }
    }
}

// A request on a dead connection may or may not have reached the server, so sending it again could
// carry it out twice. A client can forbid that and then gets the connection's error.
TEST_F(HttpSocketTest, AClientThatForbidsResendsGetsTheErrorOfAStaleConnection)
{
    // Over TLS the server's close of an idle connection shows only when the
    // next request fails on it.
    const TestCertificates certificates;
    setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
    framework::Settings::reload();
    auto listener = std::make_unique<httplib::SSLServer>(certificates.certFile("good").c_str(),
                                                         certificates.keyFile("good").c_str());
    listener->set_keep_alive_timeout(1);
    server = std::make_unique<LocalServer>(std::move(listener));
    HTTPSocket socket;
    // Sending again is the default; it has to be turned off.
    EXPECT_TRUE(socket.ResendOnStaleConnection());
    socket.setResendOnStaleConnection(false);
    Recorder events;
    events.attach(socket);
    socket.Post(server->url("/fast", "https"));
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() == 1; }));
    // Longer than the server's one second of idle time, so the second post finds the kept
    // connection closed.
    pumpFor(1500ms);
    socket.Post(server->url("/fast", "https"));
    ASSERT_TRUE(pumpUntil([&] { return events.outcomes() == 2; }));
    EXPECT_EQ(events.pages.size(), 1u);
    EXPECT_EQ(events.errors, std::vector<int>{HTTPSocket::ErrorConnection});
    EXPECT_EQ(server->requests(), 1) << "the failed request went out only once";
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// A worker's requests (an upload channel's) run on its own thread, blocking
// it, with the rules every client keeps.
framework::HttpRequestRunner::Reply runOnWorker(framework::HttpRequestRunner& runner,
                                                const framework::HttpRequestRunner::Request& request)
{
    framework::HttpRequestRunner::Reply reply;
    // The thread works on references to locals of this function, which is fine because it is
    // joined before they go. The join also makes the reply safe to read. The calling thread runs
    // no events meanwhile, so the runner has to manage without it.
    std::thread worker([&] { reply = runner.run(request); });
    worker.join();
    return reply;
}

// Fills in the address and the time-out, here in milliseconds where a socket's is in seconds. The
// other fields keep their defaults.
framework::HttpRequestRunner::Request postTo(const std::string& url, int timeoutMilliseconds = 30000)
{
    framework::HttpRequestRunner::Request request;
    request.url = url;
    request.timeoutMilliseconds = timeoutMilliseconds;
    return request;
}

// Repeats the main rules for the blocking runner: statuses, redirects, caps, cut-off replies,
// time-outs and certificates. The expected codes are the same constants that HTTPSocket uses.
TEST_F(HttpSocketTest, ARunnerOnAWorkerThreadKeepsEveryRuleOfTheClients)
{
    const TestCertificates certificates;
    constexpr std::size_t kCap = 16 * 1024 * 1024;
    const std::string noLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody until the close";
    const std::string ok = "Content-Length: 2\r\n\r\nok";
    struct Case {
        // When a request fails, the status is expected to be 0 and the content empty, even if a
        // head with a status had arrived.
        const char* name;
        // Makes the server and gives the request's URL.
        std::function<std::string()> serve;
        bool caGiven;
        int timeoutMilliseconds;
        int errorCode;
        int status;
        std::string content;
    };
    // The servers are kept out here because they must outlive the function that starts them; each
    // is replaced the next time its kind is made.
    std::unique_ptr<OneReplyServer> oneReply;
    std::unique_ptr<FloodServer> flood;
    const auto plain = [&] { server = std::make_unique<LocalServer>(std::make_unique<httplib::Server>()); };
    const auto tls = [&](const char* cert) {
        server = std::make_unique<LocalServer>(std::make_unique<httplib::SSLServer>(
            certificates.certFile(cert).c_str(), certificates.keyFile(cert).c_str()));
    };
    const Case cases[] = {
        {"an error status is a reply", [&] { plain(); return server->url("/status/404"); }, false, 30000, 0, 404,
         "body of 404"},
        {"a redirect is not followed", [&] { plain(); return server->url("/redirect"); }, false, 30000, 0, 302, "moved"},
        {"a reply at the cap", [&] { plain(); return server->url("/long/" + std::to_string(kCap) + "/1"); }, false,
         30000, 0, 200, std::string(kCap, 'z')},
        {"a reply past the cap", [&] { plain(); return server->url("/long/" + std::to_string(kCap + 1) + "/0"); },
         false, 30000, HTTPSocket::ErrorNetwork, 0, ""},
        {"a head past its bound",
         [&] {
             flood = std::make_unique<FloodServer>(nullptr, FloodServer::Reply{"HTTP/1.1 200 OK\r\n",
                                                                              "X-Pad: abcdefghij\r\n", kCap, ok});
             return flood->url();
         },
         false, 30000, HTTPSocket::ErrorNetwork, 0, ""},
        {"a body a bare close ends",
         [&] {
             oneReply = std::make_unique<OneReplyServer>(nullptr, noLength, false);
             return oneReply->url();
         },
         false, 30000, HTTPSocket::ErrorConnection, 0, ""},
        {"no answer within the time-out", [&] { plain(); return server->url("/hold"); }, false, 300,
         HTTPSocket::ErrorTimedOut, 0, ""},
        {"steady progress slower in all than the time-out", [&] { plain(); return server->url("/trickle"); }, false,
         300, 0, 200, std::string(20, 'x')},
        {"an untrusted certificate", [&] { tls("good"); return server->url("/status/200", "https"); }, false, 30000,
         HTTPSocket::ErrorCertificate, 0, ""},
        {"the CA of the setting", [&] { tls("good"); return server->url("/status/200", "https"); }, true, 30000, 0, 200,
         "body of 200"},
        {"a certificate for another host", [&] { tls("elsewhere"); return server->url("/status/200", "https"); }, true,
         30000, HTTPSocket::ErrorCertificate, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.caGiven)
            setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
        else
            unsetenv("PLINTHWAY_CA_FILE");
        framework::Settings::reload();
        // The server starts only now, so the rows don't run all their servers at once.
        const std::string url = c.serve();
        // A new runner for each row, so no connection or state is carried over from the one
        // before.
        framework::HttpRequestRunner runner;
        const auto reply = runOnWorker(runner, postTo(url, c.timeoutMilliseconds));
        EXPECT_EQ(reply.errorCode, c.errorCode);
        EXPECT_EQ(reply.status, c.status);
        // The content can be 16 MiB long, so a mismatch prints just its size.
        EXPECT_TRUE(reply.content == c.content) << reply.content.size() << " bytes";
        if (c.status == 302) {
            EXPECT_EQ(server->targetHits(), 0);
        }
        // Lets go of the request that timed out, which the server is still holding; in the other
        // rows nothing waits there.
        server->gate.open();
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// Each run takes place on a new thread but with the same runner, so a connection that is kept
// belongs to the runner and not to a thread.
TEST_F(HttpSocketTest, ARunnerKeepsItsConnectionAndMakesOneTheServerClosedAnew)
{
    const TestCertificates certificates;
    setenv("PLINTHWAY_CA_FILE", certificates.caFile().c_str(), 1);
    framework::Settings::reload();
    for (const bool resend : {true, false}) {
        SCOPED_TRACE(resend ? "resent" : "never twice");
        auto listener = std::make_unique<httplib::SSLServer>(certificates.certFile("good").c_str(),
                                                             certificates.keyFile("good").c_str());
        listener->set_keep_alive_timeout(1);
        server = std::make_unique<LocalServer>(std::move(listener));
        framework::HttpRequestRunner runner;
        auto request = postTo(server->url("/fast", "https"));
        request.resendOnStaleConnection = resend;
        EXPECT_EQ(runOnWorker(runner, request).content, "fast");
        EXPECT_EQ(runOnWorker(runner, request).content, "fast");
        // The server closes the idle connection after one second. A plain sleep will do, since
        // nothing here depends on this thread's event loop.
        std::this_thread::sleep_for(1500ms);
        const auto afterTheClose = runOnWorker(runner, request);
        EXPECT_EQ(afterTheClose.errorCode, resend ? 0 : HTTPSocket::ErrorConnection);
        // Two requests before the pause, and a third only if sending again is allowed. Without it
        // the failed one must not reach the server's routing.
        EXPECT_EQ(server->requests(), resend ? 3 : 2);
    }
    unsetenv("PLINTHWAY_CA_FILE");
    framework::Settings::reload();
}

// Another thread (the interface, cancelling a job) cuts the request under
// way: the worker gets it back at once as a connection error, not at the
// request's time-out, and the runner's next request goes over a new
// connection.
TEST_F(HttpSocketTest, ACutFromAnotherThreadEndsTheRunnersRequestAtOnce)
{
    framework::HttpRequestRunner runner;
    framework::HttpRequestRunner::Reply held;
    // The 20 s are far longer than the test should take, and the expected error differs from a
    // time-out's, so a cut that didn't work would be noticed.
    std::thread worker([&] { held = runner.run(postTo(server->url("/hold"), 20000)); });
    // Cuts only when the server holds the request, so the worker is surely waiting for a reply.
    ASSERT_TRUE(pumpUntil([&] { return server->gate.arrived() == 1; }));
    runner.cut();
    // `held` is written by the worker, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(held.errorCode, HTTPSocket::ErrorConnection);

    // A cut while nothing runs ends the next request before it goes.
    runner.cut();
    EXPECT_EQ(runOnWorker(runner, postTo(server->url("/fast"))).errorCode, HTTPSocket::ErrorConnection);
    // Still just the held request: the one that was cut beforehand didn't get as far as the
    // server.
    EXPECT_EQ(server->requests(), 1);
    // The cut is used up by the request it ended, and the same runner then works as before.
    const auto after = runOnWorker(runner, postTo(server->url("/fast")));
    EXPECT_EQ(after.errorCode, 0);
    EXPECT_EQ(after.content, "fast");
    server->gate.open();
}

} // namespace
