#pragma once

#include "framework/private/HttpRequestSetup.h"
#include "framework/private/HttpTransfer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace framework::detail {

class HttpConnection;
struct HttpTarget;

// What one exchange tells while it runs, on the thread that runs it.
struct HttpExchangeHooks final {
    // Looked at while the request runs: once set, the request ends at once.
    const std::atomic<bool>* cancelled = nullptr;
    // The reply's head is read whole: the length it announced (0 when none
    // or not a number) and whether it announced one at all.
    std::function<void(std::int64_t announced, bool hasLength)> headRead;
    // More of the request body has gone out: the bytes so far.
    std::function<void(std::int64_t sent)> sent;
    // A piece of the reply's body has come in (also a download's, which the
    // exchange writes into its file itself).
    std::function<void(const char* data, std::size_t length)> received;
};

// Carries out one request over the connection, on the calling thread, with
// every bound of HTTPSocket.h: the time-out from the last progress, the reply's
// cap, its head's bounds, a reply cut off without its end refused, no
// redirect followed, and one resend of a request that failed on a kept-alive
// connection before any answer (unless the job forbids it).
HttpTransferOutcome runHttpExchange(HttpConnection& connection, HttpTransferJob& job, const HttpExchangeHooks& hooks);

// Opens what the request sends and where its reply goes; not 0 (an
// HTTPSocket error code) when it cannot be sent.
int prepareHttpJob(const HttpRequestBuild& build, const std::optional<std::string>& downloadPath, HttpTransferJob& job);

// Where the request goes, as the connections tell targets apart.
HttpTarget httpTargetOf(const HttpRequestSpec& spec);

} // namespace framework::detail
