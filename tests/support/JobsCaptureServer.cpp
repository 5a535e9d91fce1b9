/*
 * Runs a small HTTP server on its own threads and records what clients send. The constructor opens
 * the listener and starts serve, which accepts connections and gives each a thread running answer.
 * That thread reads one request, stores it in the shared list under the mutex and sends the fixed
 * reply. Tests read copies of the list through requests and requestsFor while the server goes on.
 * The stop flag ends the loops, and the destructor waits for the threads before it closes the
 * listener.
 */
#include "support/JobsCaptureServer.h"

#include "support/LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace testsupport {

namespace {

std::string lowercase(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // may hold.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a header in a block of header lines, or "".
std::string headerValue(const std::string& head, const std::string& name)
{
    // The name is looked up in a lowercase copy, but the value is cut from the original so that it
    // keeps its case. The offsets fit both because lowercasing keeps the length.
    const std::string lowerHead = lowercase(head);
    // The leading line break ties the match to the start of a line, so "Type" is not found inside
    // "Content-Type:". It also keeps the request line, which has no break before it, out of the
    // search.
    const std::string key = "\r\n" + lowercase(name) + ":";
    const auto at = lowerHead.find(key);
    if (at == std::string::npos)
        return {};
    std::size_t from = at + key.size();
    while (from < head.size() && head[from] == ' ')
        ++from;
    return head.substr(from, head.find("\r\n", from) - from);
}

} // namespace

JobsCaptureServer::JobsCaptureServer(int status, std::string replyBody)
    : status_(status), replyBody_(std::move(replyBody))
{
    // This fills in listener_ and port_ and so must come before the thread starts, as serve polls
    // the listener at once.
    listener_ = loopbackListener(port_, 64);
    thread_ = std::thread([this] { serve(); });
}

JobsCaptureServer::~JobsCaptureServer()
{
    // The order matters: the flag lets serve leave its loop, the join waits for it and its
    // connection threads, and only then may the descriptor be closed, as serve would otherwise
    // poll a closed one.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void JobsCaptureServer::serve()
{
    std::vector<std::thread> connections;
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        // The 20 ms limit is what lets the loop notice the stop flag when no client connects.
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            connections.emplace_back([this, connection] { answer(connection); });
    }
    // The connection threads use this object's members, so serve may not end before they do.
    for (auto& t : connections)
        t.join();
}

void JobsCaptureServer::answer(int connection)
{
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    char chunk[65536];
    // One request per connection: read its head, then as many bytes as it announces.
    while (!stopping_) {
        // The 4 is the blank line's "\r\n\r\n": with headEnd 100 and a length of 20, the request
        // is complete at 124 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length)
            break;
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        // The client closed or the read failed. If the head had arrived by then, the request is
        // still recorded and answered with as much body as came.
        if (n <= 0)
            break;
        data.append(chunk, static_cast<std::size_t>(n));
        // The length is parsed once, when the end of the head first shows up. Without a
        // Content-Length header strtoull reads "" as 0, and the request ends with its head.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos)
            length = static_cast<std::size_t>(std::strtoull(headerValue(data.substr(0, headEnd + 2), "Content-Length").c_str(), nullptr, 10));
    }
    if (headEnd != std::string::npos) {
        // The 2 extra characters keep the last header's line break, which headerValue looks for as
        // the end of the value.
        const std::string head = data.substr(0, headEnd + 2);
        const std::string requestLine = head.substr(0, head.find("\r\n"));
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4 on, "/a?b=1".
        const auto space1 = requestLine.find(' ');
        const auto space2 = requestLine.find(' ', space1 + 1);
        Request request;
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        request.contentType = headerValue(head, "Content-Type");
        request.body = data.substr(headEnd + 4, length);
        {
            // Stored before the reply is sent, so a client that has its reply can count on finding
            // its request in the list.
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " Reply\r\nContent-Type: text/plain\r\n"
                                  + "Content-Length: " + std::to_string(replyBody_.size())
                                  + "\r\nConnection: close\r\n\r\n" + replyBody_;
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

std::string JobsCaptureServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<JobsCaptureServer::Request> JobsCaptureServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<JobsCaptureServer::Request> JobsCaptureServer::requestsFor(const std::string& path) const
{
    std::vector<Request> out;
    // Without a '?' find gives npos and the whole target is compared. "/a?b=1" and "/a" both match
    // the path "/a".
    for (auto& r : requests())
        if (r.target.substr(0, r.target.find('?')) == path)
            out.push_back(r);
    return out;
}

} // namespace testsupport
