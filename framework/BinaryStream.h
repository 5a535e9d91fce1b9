#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace framework {

// Reads and writes the bytes of a file (FolderItem::OpenAsBinaryFile,
// CreateBinaryFile). Bytes travel as std::string, unchanged.
class BinaryStream final {
public:
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;
    ~BinaryStream();

    // Up to count bytes from the position on; fewer only at the end of the file.
    std::string Read(std::uint64_t count);
    std::string ReadAll();
    bool Write(std::string_view bytes);

    std::uint64_t Length() const;
    std::uint64_t Position() const;
    bool setPosition(std::uint64_t position);
    bool EndOfFile() const { return Position() >= Length(); }

    // Makes what was written durable (fsync).
    bool Flush();
    // False when any read or write, the flush or the close failed.
    bool Close();
    bool ReadError() const { return readError_; }
    bool WriteError() const { return writeError_; }
    int LastErrorCode() const { return lastError_; }
    // The open descriptor, for the framework's own readers (a request body
    // sent from it); -1 once closed.
    int descriptor() const { return fd_; }

private:
    friend class FolderItem;
    BinaryStream(int fd, bool writable);

    int fd_ = -1;
    bool writable_ = false;
    bool readError_ = false;
    bool writeError_ = false;
    int lastError_ = 0;
};

} // namespace framework
