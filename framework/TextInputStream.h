#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace framework {

// Reads a UTF-8 text file (FolderItem::OpenAsTextFile). The file is read whole
// when it is opened. Lines may end in LF, CRLF or CR.
class TextInputStream final {
public:
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;

    // The next line without its line end; empty at the end.
    std::string ReadLine();
    // Everything not read yet, every line end turned into EndOfLine(), so the
    // text can be split at EndOfLine() whatever wrote the file.
    std::string ReadAll();
    bool EndOfFile() const { return position_ >= text_.size(); }
    void Close();

private:
    friend class FolderItem;
    explicit TextInputStream(std::string text);

    std::string text_;
    std::size_t position_ = 0;
};

} // namespace framework
