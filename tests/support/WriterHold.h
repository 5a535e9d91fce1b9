#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace testsupport {

// Holds the program's background writer (framework/RewriteQueue.h) busy with
// a rewrite of a file of its own in `folder`, so that every rewrite asked for
// meanwhile waits behind it, until release() or the destructor, or at most
// `limit`, so that a program that waits for the writer on its interface
// thread is caught without hanging the test.
class WriterHold final {
public:
    explicit WriterHold(const std::filesystem::path& folder, std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~WriterHold();
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

    void release();
    // Whether the writer is still held: not released, and the limit not run out.
    bool holding() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace testsupport
