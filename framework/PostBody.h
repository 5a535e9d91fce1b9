#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace framework {

class BinaryStream;

// A request body made of byte strings and whole files, read piece by piece
// while the request goes out, so that a large image is never held in memory.
// Copies share their byte strings. A file's length is taken when the request
// starts; a file that cannot be read then fails the request.
class PostBody final {
public:
    struct Part final {
        std::shared_ptr<const std::string> bytes;  // null for a file part
        std::string filePath;
        // A file already open: its first `length` bytes, read from the
        // descriptor, never through the path again.
        std::shared_ptr<const BinaryStream> stream;
        std::uint64_t length = 0;
    };

    PostBody() = default;
    explicit PostBody(std::string bytes) { addBytes(std::move(bytes)); }

    void addBytes(std::string bytes);
    void addFile(std::string absolutePath);
    // The request fails when the stream no longer gives `length` bytes.
    void addStream(std::shared_ptr<const BinaryStream> stream, std::uint64_t length);

    bool isEmpty() const { return parts_.empty(); }
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

} // namespace framework
