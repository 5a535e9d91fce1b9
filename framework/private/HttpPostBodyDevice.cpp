/*
 * Serves the parts of a post body, laid end to end, as one read-only device with a fixed length.
 * openBody turns them into segments with running start offsets and must succeed before anything is
 * read. After that readData finds the segment under position_ and copies from memory or reads from
 * the file. seek moves Qt's position and position_ together.
 */
#include "framework/private/HttpPostBodyDevice.h"

#include "framework/BinaryStream.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace framework {

HttpPostBodyDevice::HttpPostBodyDevice(PostBody body, QObject* parent)
    : QIODevice(parent)
    , body_(std::move(body))
{
}

HttpPostBodyDevice::~HttpPostBodyDevice() = default;

bool HttpPostBodyDevice::openBody()
{
    // Rebuilt from nothing, so segments left by an earlier failed call are not counted twice.
    segments_.clear();
    total_ = 0;
    for (const auto& part : body_.parts()) {
        Segment segment;
        segment.start = total_;
        if (part.bytes) {
            segment.bytes = part.bytes;
            segment.length = static_cast<qint64>(part.bytes->size());
        } else if (part.stream) {
            // QFile will close the descriptor it is given, so it gets a duplicate and the part's
            // own stays open.
            const int fd = part.stream->descriptor() < 0 ? -1 : ::fcntl(part.stream->descriptor(), F_DUPFD_CLOEXEC, 0);
            segment.file = std::make_unique<QFile>();
            if (fd < 0 || !segment.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                // QFile owns the duplicate only once open has succeeded; until then it has to be
                // closed here.
                if (fd >= 0)
                    ::close(fd);
                return false;
            }
            segment.length = static_cast<qint64>(part.length);
        } else {
            segment.file = std::make_unique<QFile>(QString::fromStdString(part.filePath));
            // A pipe or similar has no fixed size and cannot be read again from an offset.
            if (!segment.file->open(QIODevice::ReadOnly) || segment.file->isSequential())
                return false;
            segment.length = segment.file->size();
        }
        total_ += segment.length;
        // Empty parts are left out, so the starts strictly increase and every offset below total_
        // belongs to exactly one segment.
        if (segment.length > 0)
            segments_.push_back(std::move(segment));
    }
    position_ = 0;
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool HttpPostBodyDevice::seek(qint64 position)
{
    // The end itself is a valid position; a read from there gives 0 bytes.
    if (position < 0 || position > total_ || !QIODevice::seek(position))
        return false;
    position_ = position;
    return true;
}

qint64 HttpPostBodyDevice::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && position_ < total_) {
        // The last segment starting at or before position_. With starts 0 and 10, position 9 gives
        // the first and position 10 the second. The first start is 0, so the step back never
        // leaves the vector.
        const auto segment = std::upper_bound(segments_.begin(), segments_.end(), position_,
                                              [](qint64 pos, const Segment& s) { return pos < s.start; }) - 1;
        const qint64 offset = position_ - segment->start;
        // One pass stays within one segment: 8 bytes wanted at position 6 of a 10-byte segment
        // take 4 here, and the next pass takes the other 4 from the following one.
        const qint64 count = std::min(maxSize - done, segment->length - offset);
        if (segment->bytes) {
            std::copy_n(segment->bytes->data() + offset, count, data + done);
        } else {
            // A file that shrank since the request started cannot give its
            // announced length: fail rather than send a short body.
            if (!segment->file->seek(offset) || segment->file->read(data + done, count) != count)
                return -1;
        }
        done += count;
        position_ += count;
    }
    return done;
}

} // namespace framework
