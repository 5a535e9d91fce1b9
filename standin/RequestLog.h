#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// One request as the stand-in received it. Secrets never enter it: values of
// passwords, policies and signatures read "[redacted]".
struct LoggedRequest {
    std::string listener;  // "plain" or "tls"
    std::string method;
    std::string path;
    NamedValues query;     // decoded, in the order received
    NamedValues headers;
    NamedValues form;      // storage posts only: field names in order; the file part shows its size
    std::size_t bodySize = 0;
    int status = 0;        // 0 while the reply is pending or when none was sent
    std::chrono::system_clock::time_point received;
};

// Thread-safe: the server's threads append, tests read.
class RequestLog final {
public:
    RequestLog() = default;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Returns the entry's index, for setting its status later.
    std::size_t append(LoggedRequest entry);
    void setStatus(std::size_t index, int status);

    std::vector<LoggedRequest> entries() const;
    std::vector<LoggedRequest> entriesFor(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    void clear();

    static bool isSecretName(const std::string& name);
    static NamedValues redact(NamedValues values);
    static constexpr const char* kRedacted = "[redacted]";

private:
    mutable std::mutex mutex_;
    std::vector<LoggedRequest> entries_;
    std::size_t cleared_ = 0;  // indexes stay valid across clear()
};

} // namespace standin
