#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace framework {

// Writes a UTF-8 text file (FolderItem::CreateTextFile, AppendToTextFile).
// Writes go straight to the file; the file closes with the stream at the latest.
class TextOutputStream final {
public:
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;
    ~TextOutputStream();

    bool Write(std::string_view text);
    // The text followed by the platform line end (EndOfLine()).
    bool WriteLine(std::string_view text = {});
    // Makes what was written durable (fsync).
    bool Flush();
    // False when any write, the flush or the close failed.
    bool Close();
    // True once a write failed; later writes are not attempted.
    bool WriteError() const { return error_ != 0; }
    int LastErrorCode() const { return error_; }

private:
    friend class FolderItem;
    explicit TextOutputStream(int fd);

    int fd_ = -1;
    int error_ = 0;
};

} // namespace framework
