#pragma once

#include "framework/PostBody.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace framework::detail {

// A PostBody opened for sending: its files are open and its length is fixed
// when the request starts. Read from one thread at a time, in any order, as
// often as the connection asks.
class HttpBodyReader final {
public:
    HttpBodyReader() = default;
    ~HttpBodyReader();
    HttpBodyReader(HttpBodyReader&& other) noexcept;
    HttpBodyReader& operator=(HttpBodyReader&& other) noexcept;
    HttpBodyReader(const HttpBodyReader&) = delete;
    HttpBodyReader& operator=(const HttpBodyReader&) = delete;

    // False when one of the files cannot be opened or is not a regular file.
    bool open(const PostBody& body);
    std::uint64_t size() const { return total_; }
    // Copies up to `length` bytes from `offset` on into `out` and returns how
    // many; -1 when a file no longer gives the length it had at the start
    // (a short body must never go out under the announced length).
    std::int64_t read(std::uint64_t offset, char* out, std::size_t length) const;

private:
    struct Segment final {
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        std::shared_ptr<const std::string> bytes;
        int fd = -1;
    };
    void closeFiles();

    std::vector<Segment> segments_;
    std::uint64_t total_ = 0;
};

} // namespace framework::detail
