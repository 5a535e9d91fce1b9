/*
 * Presents the parts of a body as one run of bytes that can be read from any offset. open lays the
 * parts end to end as segments, each with its start in the whole, and read finds the segment under
 * an offset and copies on across the borders. The object owns the descriptors in its segments;
 * in-memory parts are shared, not copied.
 */
#include "framework/private/HttpBodyReader.h"

#include "framework/BinaryStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace framework::detail {

HttpBodyReader::~HttpBodyReader()
{
    closeFiles();
}

// The source is left with no segments, so its destructor cannot close descriptors that now belong
// here.
HttpBodyReader::HttpBodyReader(HttpBodyReader&& other) noexcept
    : segments_(std::exchange(other.segments_, {}))
    , total_(std::exchange(other.total_, 0))
{
}

HttpBodyReader& HttpBodyReader::operator=(HttpBodyReader&& other) noexcept
{
    if (this != &other) {
        closeFiles();
        segments_ = std::exchange(other.segments_, {});
        total_ = std::exchange(other.total_, 0);
    }
    return *this;
}

void HttpBodyReader::closeFiles()
{
    for (auto& segment : segments_)
        if (segment.fd >= 0)
            ::close(std::exchange(segment.fd, -1));
    segments_.clear();
    total_ = 0;
}

bool HttpBodyReader::open(const PostBody& body)
{
    closeFiles();
    std::uint64_t total = 0;
    for (const auto& part : body.parts()) {
        Segment segment;
        segment.start = total;
        if (part.bytes) {
            segment.bytes = part.bytes;
            segment.length = part.bytes->size();
        } else if (part.stream) {
            // A descriptor of its own, so the request never depends on the
            // caller's stream staying open.
            segment.fd = part.stream->descriptor() < 0 ? -1 : ::fcntl(part.stream->descriptor(), F_DUPFD_CLOEXEC, 0);
            if (segment.fd < 0) {
                closeFiles();
                return false;
            }
            // Taken from the part, not measured; read fails if the file turns out to hold less.
            segment.length = part.length;
        } else {
            segment.fd = ::open(part.filePath.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (segment.fd < 0 || ::fstat(segment.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
                // This descriptor is not in segments_ yet, so closeFiles would not reach it.
                if (segment.fd >= 0)
                    ::close(segment.fd);
                closeFiles();
                return false;
            }
            segment.length = static_cast<std::uint64_t>(status.st_size);
        }
        // Empty parts are dropped, which keeps the starts strictly rising, as the search in read
        // needs.
        total += segment.length;
        if (segment.length > 0)
            segments_.push_back(std::move(segment));
        else if (segment.fd >= 0)
            ::close(segment.fd);
    }
    total_ = total;
    return true;
}

std::int64_t HttpBodyReader::read(std::uint64_t offset, char* out, std::size_t length) const
{
    std::size_t done = 0;
    while (done < length && offset < total_) {
        // Finds the last segment starting at or before the offset. With segments of 10 and 5
        // bytes, starting at 0 and 10, offset 12 lands in the second, 2 bytes in.
        const auto segment = std::upper_bound(segments_.begin(), segments_.end(), offset,
                                              [](std::uint64_t at, const Segment& s) { return at < s.start; })
                             - 1;
        const std::uint64_t within = offset - segment->start;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - done, segment->length - within));
        if (segment->bytes) {
            std::copy_n(segment->bytes->data() + within, count, out + done);
        } else {
            std::size_t got = 0;
            while (got < count) {
                // Reads at a given place without moving the file position, which a duplicated
                // descriptor shares with the caller's stream.
                const ssize_t n = ::pread(segment->fd, out + done + got, count - got,
                                          static_cast<off_t>(within + got));
                if (n < 0 && errno == EINTR)
                    continue;
                // An end of file here means the file has shrunk; the whole read fails, even if
                // earlier bytes were already copied.
                if (n <= 0)
                    return -1;
                got += static_cast<std::size_t>(n);
            }
        }
        done += count;
        offset += count;
    }
    return static_cast<std::int64_t>(done);
}

} // namespace framework::detail
