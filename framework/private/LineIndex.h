#pragma once

#include "framework/AtomicRewrite.h"
#include "framework/RewriteQueue.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace framework::detail {

// The lines of one text file and where each begins, read once and kept up to
// date by the erasures made through it, so that erasing a line costs the same
// however long the file is. Every erasure first checks that the path still
// names the file as it was read and as written here since (the same file,
// length and times, and no file replaced by this process meanwhile) and
// that the line's bytes are still where they were; anything else (this
// process's rewrites, another program's) makes it read the file again. Used by one thread at a time.
class LineIndex final {
public:
    LineIndex(std::string path, std::shared_ptr<const ErasableLines> lines);
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;

    struct [[nodiscard]] Outcome final {
        enum class Status {
            Erased,    // the line no longer reads as one in the file
            NotFound,  // the file holds no such line that is not erased yet
            Failed,    // why in `failure`; the file holds the line as before
        };
        Status status = Status::NotFound;
        RewriteResult failure;
    };
    // Overwrites, in the last line equal to `line` that is not erased yet,
    // the bytes that `erasure` gives.
    Outcome erase(const std::string& line, const LineErasure& erasure);

    // Whether a rewrite that drops the erased lines is due: they are half
    // the file or more, or no other line is left.
    bool compactionDue() const;
    // Such a rewrite failed: the next try waits until more is erased.
    void compactionFailed();
    // The file was rewritten here: the next erasure reads it again.
    void forget();

    const std::string& path() const { return path_; }
    const ErasableLines* lines() const { return lines_.get(); }

private:
    RewriteResult read();
    bool sameFile(const struct stat& now) const;

    std::string path_;
    std::shared_ptr<const ErasableLines> lines_;
    bool read_ = false;
    // The process's count of replacements when the file was read.
    std::uint64_t replacements_ = 0;
    struct stat identity_ {};
    // The file as read; the keys of live_ point into it, and it never changes.
    std::string content_;
    // Where each line that is not erased begins, in file order.
    std::unordered_map<std::string_view, std::vector<std::uint64_t>> live_;
    std::uint64_t liveBytes_ = 0;
    std::uint64_t liveLines_ = 0;
    std::uint64_t erasedBytes_ = 0;
    std::uint64_t compactFrom_ = 0;
};

} // namespace framework::detail
