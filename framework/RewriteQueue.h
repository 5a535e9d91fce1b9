#pragma once

#include "framework/AtomicRewrite.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// Bytes that, written over a line from `from` on (as many as they replace,
// all within the line), leave it a line that names nothing.
struct LineErasure final {
    std::size_t from = 0;
    std::string bytes;
};

// What the lines of a file are, for a removal in place: the bytes that
// erase a line (none for a line that cannot be erased in place), and whether
// a line read from the file is one that an erasure left, whole or in part.
// Erased and empty lines are no lines: every rewrite the writer makes drops
// them.
struct ErasableLines final {
    std::function<std::optional<LineErasure>(std::string_view line)> erasure;
    std::function<bool(std::string_view line)> isErased;
};

// Where a submitted change's `done` runs: from the application's event loop
// (its thread must run one), or on the writer's own thread right after the
// write, where it must be quick and must not wait for the writer (it may
// submit more).
enum class Delivery { EventLoop, Writer };

// Atomic rewrites (see AtomicRewrite.h) and removals of lines in place,
// carried out one after another on a thread of their own, so that the
// interface thread never waits for the disk. Changes to one file that wait
// one behind the other go out as one rewrite; outcomes are reported in the
// order the changes were asked for. Every synchronous rewriteFile of this
// process first waits for the queue to be written, so rewrites still apply
// in the order they were asked for; so must anything that reads a file the
// queue writes.
class RewriteQueue final {
public:
    using Change = std::function<std::string(const std::string& current)>;
    using Done = std::function<void(const RewriteResult& result)>;

    RewriteQueue() = delete;

    // Queues a change of the file at targetPath, made through twinPath with
    // the given mode (the change form of rewriteFile, a missing file handled
    // as ifMissing says when the change is written). `done` then runs as
    // `delivery` says, never inside this call. Without a change nothing is
    // written and `done` gets a success in its turn.
    // With FolderSync::Later, `done` comes once the file is replaced, and the
    // writer syncs the folder when it is idle, or a second later at most.
    static void submit(std::string targetPath, std::string twinPath, int mode, Change change, Done done,
                       IfMissing ifMissing = IfMissing::Fail, FolderSync folderSync = FolderSync::Now,
                       Delivery delivery = Delivery::EventLoop);

    // Queues the removal of the last line equal to `line` that is not erased
    // yet, made in place: the writer keeps the file's lines and where each
    // begins, and overwrites the line's bytes as `lines` says, so that a
    // removal costs the same however long the file is. It checks first that
    // the file is the one it read and that the line is still where it was,
    // and reads the file again if not, so the removal applies to the file as
    // it is. Once the erased lines are half the file or all of it, a rewrite
    // (through twinPath, with the given mode) drops them. A line that cannot
    // be erased in place goes out with a rewrite. `done` comes once the line
    // no longer reads as a line in the file (a missing file: TargetMissing);
    // the write is made durable like a rename with FolderSync::Later.
    static void submitRemoval(std::string targetPath, std::string twinPath, int mode, std::string line,
                              std::shared_ptr<const ErasableLines> lines, Done done,
                              Delivery delivery = Delivery::EventLoop);

    // Where a removal is made: the file and the twin it is rewritten through.
    struct Place final {
        std::string targetPath;
        std::string twinPath;
    };
    using FindPlace = std::function<std::optional<Place>()>;
    // The same removal, its file looked up by `findPlace` on the writer's
    // thread when the removal's turn comes, so that the caller spends
    // nothing on the look-up and it finds the files as the changes queued
    // before it left them. When it finds nothing to remove from, nothing is
    // written and `done` gets a success.
    static void submitRemoval(FindPlace findPlace, int mode, std::string line,
                              std::shared_ptr<const ErasableLines> lines, Done done,
                              Delivery delivery = Delivery::EventLoop);

    // Blocks until every change queued so far is written (or has failed),
    // and made durable. Callbacks delivered on the event loop still come
    // later, from the event loop.
    static void waitUntilWritten();
};

} // namespace framework
