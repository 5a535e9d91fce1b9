#pragma once

#include "framework/AtomicRewrite.h"

#include <functional>
#include <string>

namespace framework {

// Atomic rewrites (see AtomicRewrite.h) carried out one after another on a
// thread of their own, so that the interface thread never waits for the
// disk. Changes to one file that wait one behind the other go out as one
// rewrite; outcomes are reported in the order the changes were asked for. Every synchronous rewriteFile of this process first waits for the
// queue to be written, so rewrites still apply in the order they were asked
// for; so must anything that reads a file the queue writes.
class RewriteQueue final {
public:
    using Change = std::function<std::string(const std::string& current)>;
    using Done = std::function<void(const RewriteResult& result)>;
    // Where `done` runs: from the event loop of the thread that submitted, or
    // on the writer's own thread the moment the outcome is known, for a
    // worker that waits for it without an event loop (such a `done` must be
    // short and must never wait for the writer).
    enum class Answer { FromEventLoop, OnWriterThread };

    RewriteQueue() = delete;

    // Queues a change of the file at targetPath, made through twinPath with
    // the given mode (the change form of rewriteFile, a missing file handled
    // as ifMissing says when the change is written). `done` then runs on the
    // thread that submitted (it must have an event loop), from its event
    // loop, never inside this call (or as `answer` says). Without a change nothing is written and
    // `done` gets a success in its turn.
    // With FolderSync::Later, `done` comes once the file is replaced, and the
    // writer syncs the folder when it is idle, or a second later at most.
    static void submit(std::string targetPath, std::string twinPath, int mode, Change change, Done done,
                       IfMissing ifMissing = IfMissing::Fail, FolderSync folderSync = FolderSync::Now,
                       Answer answer = Answer::FromEventLoop);

    // Blocks until every change queued so far is written (or has failed),
    // and its folder synced.
    // Their done callbacks still come later, from the event loop.
    static void waitUntilWritten();
};

} // namespace framework
