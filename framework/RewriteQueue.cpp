#include "framework/RewriteQueue.h"

#include "framework/private/EventLookout.h"
#include "framework/private/QueuedCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace framework {
namespace {

thread_local bool onWriterThread = false;

using Clock = std::chrono::steady_clock;
constexpr auto kLongestOwed = std::chrono::seconds(1);
constexpr auto kIdleBeforeSync = std::chrono::milliseconds(20);

struct Task final {
    std::string target;
    std::string twin;
    int mode = 0600;
    FolderSync folderSync = FolderSync::Now;
    RewriteQueue::Change change;
    RewriteQueue::Done done;
    QPointer<QObject> receiver;
    IfMissing ifMissing = IfMissing::Fail;
};

// Whether `next` may go out in the rewrite of the batch that `first` leads,
// with the outcome each would have had on its own. A change that may create
// a missing file never joins a batch led by one that may not: led by a
// creating change, the batch makes the file first and every later change
// finds it there; led by one that does not create, none of the batch does,
// and a missing file stays missing for all of them.
bool joins(const Task& first, const Task& next)
{
    return first.change && next.change && next.target == first.target && next.twin == first.twin
           && next.mode == first.mode && (next.ifMissing == IfMissing::Fail || first.ifMissing == IfMissing::Create);
}

class Writer final {
public:
    static Writer& instance()
    {
        static Writer writer;
        return writer;
    }

    void submit(Task task)
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
            tasks_.push_back(std::move(task));
        }
        changed_.notify_all();
    }

    void waitUntilWritten()
    {
        if (onWriterThread)
            return;
        std::unique_lock lock(mutex_);
        ++flushWaiters_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return tasks_.empty() && !writing_ && owed_.empty(); });
        --flushWaiters_;
    }

    ~Writer()
    {
        // What was asked for is written before the program ends.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    Writer() = default;

    void run()
    {
        onWriterThread = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (tasks_.empty() && !owed_.empty()) {
                // Idle for a moment, or asked to finish: the renames whose
                // folders were left to sync later are made durable now.
                changed_.wait_for(lock, kIdleBeforeSync,
                                  [this] { return stopping_ || flushWaiters_ > 0 || !tasks_.empty(); });
                if (tasks_.empty() || flushWaiters_ > 0) {
                    syncOwedFolders(lock);
                    continue;
                }
            }
            changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;

            // The first task, with the changes of its file that wait right
            // behind it, in order, in one rewrite.
            std::vector<Task> batch;
            batch.push_back(std::move(tasks_.front()));
            tasks_.pop_front();
            while (!tasks_.empty() && joins(batch.front(), tasks_.front())) {
                batch.push_back(std::move(tasks_.front()));
                tasks_.pop_front();
            }
            writing_ = true;
            lock.unlock();

            // The batch's rename waits for its folder's sync only when one of
            // its tasks asks for that.
            const FolderSync folderSync =
                std::any_of(batch.begin(), batch.end(), [](const Task& task) { return task.folderSync == FolderSync::Now; })
                    ? FolderSync::Now
                    : FolderSync::Later;
            // A task without a change only marks its place in the order.
            const RewriteResult result = !batch.front().change ? RewriteResult{} : rewriteFile(
                batch.front().target, batch.front().twin,
                [&batch](const std::string& current) {
                    std::string content = current;
                    for (const auto& task : batch)
                        content = task.change(content);
                    return content;
                },
                batch.front().mode, batch.front().ifMissing, folderSync);
            for (auto& task : batch)
                deliver(std::move(task), result);

            lock.lock();
            if (batch.front().change && result.ok()) {
                if (folderSync == FolderSync::Now)
                    owed_.erase(batch.front().target);
                else
                    owed_.emplace(batch.front().target, Clock::now());
            }
            // A writer that is never idle still syncs at least once a second.
            if (std::any_of(owed_.begin(), owed_.end(),
                            [](const auto& owed) { return Clock::now() - owed.second >= kLongestOwed; })) {
                syncOwedFolders(lock);
                continue;
            }
            writing_ = false;
            changed_.notify_all();
        }
    }

    // With the lock held on entry and exit; `writing_` keeps waitUntilWritten
    // waiting meanwhile.
    void syncOwedFolders(std::unique_lock<std::mutex>& lock)
    {
        std::vector<std::string> paths;
        for (const auto& owed : owed_)
            paths.push_back(owed.first);
        owed_.clear();
        writing_ = true;
        lock.unlock();
        for (const auto& path : paths)
            syncFolderOf(path);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }

    static void deliver(Task task, const RewriteResult& result)
    {
        if (!task.done || !task.receiver)
            return;
        detail::postQueuedCall(task.receiver.data(), [done = std::move(task.done), result] { done(result); });
        detail::EventLookout::posted();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    // Files replaced without their folder's sync, and since when.
    std::map<std::string, Clock::time_point> owed_;
    bool writing_ = false;
    bool stopping_ = false;
    // Those who wait for everything to be written and synced.
    int flushWaiters_ = 0;
    std::thread thread_;
};

} // namespace

void RewriteQueue::submit(std::string targetPath, std::string twinPath, int mode, Change change, Done done,
                          IfMissing ifMissing, FolderSync folderSync)
{
    Task task;
    task.target = std::move(targetPath);
    task.twin = std::move(twinPath);
    task.mode = mode;
    task.folderSync = folderSync;
    task.change = std::move(change);
    task.done = std::move(done);
    task.receiver = QCoreApplication::instance();
    task.ifMissing = ifMissing;
    Writer::instance().submit(std::move(task));
}

void RewriteQueue::waitUntilWritten()
{
    Writer::instance().waitUntilWritten();
}

} // namespace framework
