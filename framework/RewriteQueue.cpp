#include "framework/RewriteQueue.h"

#include "framework/Text.h"
#include "framework/private/LineIndex.h"
#include "framework/private/QueuedCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace framework {
namespace {

thread_local bool onWriterThread = false;

using Clock = std::chrono::steady_clock;
constexpr auto kLongestOwed = std::chrono::seconds(1);
// A writer that pauses between removals, as it does while each image takes
// a while, syncs once it has been idle this long rather than after each of
// them: every sync costs the processor and writes the page out again.
constexpr auto kIdleBeforeSync = std::chrono::milliseconds(250);

struct Task final {
    std::string target;
    std::string twin;
    int mode = 0600;
    FolderSync folderSync = FolderSync::Now;
    RewriteQueue::Change change;
    // A removal in place: the line, and what the file's lines are; its
    // file, where it is still to be looked up, on the writer's thread.
    std::string line;
    RewriteQueue::FindPlace findPlace;
    std::shared_ptr<const ErasableLines> lines;
    RewriteQueue::Done done;
    Delivery delivery = Delivery::EventLoop;
    QPointer<QObject> receiver;
    IfMissing ifMissing = IfMissing::Fail;
};

// What a write leaves to be made durable later.
struct Owed final {
    Clock::time_point since;
    bool data = false;    // bytes changed in place: the file's own sync
    bool folder = false;  // a rename: its folder's sync
};

// The text without its empty and erased lines, and without the last line
// equal to `gone` (when given) that is not erased.
std::string withoutErased(const std::string& current, const ErasableLines& lines, const std::string* gone = nullptr)
{
    std::vector<std::string_view> out;
    for (const std::string_view line : SplitLineViews(current))
        if (!line.empty() && !(lines.isErased && lines.isErased(line)))
            out.push_back(line);
    if (gone) {
        const auto last = std::find(out.rbegin(), out.rend(), std::string_view(*gone));
        if (last != out.rend())
            out.erase(std::next(last).base());
    }
    return JoinLineViews(out);
}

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
                // Idle for a moment, or asked to finish: what was left to be
                // made durable later (renames, changes in place) is made so now.
                changed_.wait_for(lock, kIdleBeforeSync,
                                  [this] { return stopping_ || flushWaiters_ > 0 || !tasks_.empty(); });
                if (tasks_.empty() || flushWaiters_ > 0) {
                    syncOwed(lock);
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

            Owed owes;
            // A removal whose look-up finds no file writes nothing: what
            // it found is its caller's to tell.
            const bool placed = placeRemoval(batch.front());
            const RewriteResult result = !placed                 ? RewriteResult{}
                                         : batch.front().lines ? removeLine(batch.front(), owes)
                                                               : rewrite(batch, owes);
            // Delivery moves the tasks away: what is needed of them after it
            // is taken first.
            const std::string target = batch.front().target;
            const bool syncedNow = batch.front().change && result.ok() && batch.front().folderSync == FolderSync::Now;
            for (auto& task : batch)
                deliver(std::move(task), result);

            lock.lock();
            if (owes.data || owes.folder) {
                Owed& owed = owed_.try_emplace(target, Owed{Clock::now()}).first->second;
                owed.data = owed.data || owes.data;
                owed.folder = owed.folder || owes.folder;
            } else if (syncedNow) {
                // A rewrite synced at once leaves nothing owed for its file.
                owed_.erase(target);
            }
            // A writer that is never idle still syncs at least once a second.
            if (std::any_of(owed_.begin(), owed_.end(),
                            [](const auto& owed) { return Clock::now() - owed.second.since >= kLongestOwed; })) {
                syncOwed(lock);
                continue;
            }
            writing_ = false;
            changed_.notify_all();
        }
    }

    // Where a removal's file is, for one that was submitted without it;
    // false when there is nothing to remove from.
    static bool placeRemoval(Task& task)
    {
        if (!task.findPlace)
            return true;
        std::optional<RewriteQueue::Place> place = std::exchange(task.findPlace, nullptr)();
        if (!place)
            return false;
        task.target = std::move(place->targetPath);
        task.twin = std::move(place->twinPath);
        return true;
    }

    // The batch's rewrite, on the writer's thread.
    RewriteResult rewrite(std::vector<Task>& batch, Owed& owes)
    {
        // A task without a change only marks its place in the order.
        if (!batch.front().change)
            return {};
        // The batch's rename waits for its folder's sync only when one of
        // its tasks asks for that.
        const FolderSync folderSync =
            std::any_of(batch.begin(), batch.end(), [](const Task& task) { return task.folderSync == FolderSync::Now; })
                ? FolderSync::Now
                : FolderSync::Later;
        for (auto& task : batch)
            task.folderSync = folderSync;
        RewriteResult result = rewriteFile(
            batch.front().target, batch.front().twin,
            [&batch](const std::string& current) {
                std::string content = current;
                for (const auto& task : batch)
                    content = task.change(content);
                return content;
            },
            batch.front().mode, batch.front().ifMissing, folderSync);
        if (result.ok()) {
            forgetLinesOf(batch.front().target);
            owes.folder = folderSync == FolderSync::Later;
        }
        return result;
    }

    // A removal in place, or by a rewrite where the line cannot be erased;
    // then the rewrite that drops the erased lines, when it is due.
    RewriteResult removeLine(const Task& task, Owed& owes)
    {
        const ErasableLines& lines = *task.lines;
        const std::optional<LineErasure> erasure = lines.erasure ? lines.erasure(task.line) : std::nullopt;
        if (!erasure) {
            RewriteResult result = rewriteFile(
                task.target, task.twin,
                [&task, &lines](const std::string& current) { return withoutErased(current, lines, &task.line); },
                task.mode, IfMissing::Fail, FolderSync::Later);
            if (result.ok()) {
                forgetLinesOf(task.target);
                owes.folder = true;
            }
            return result;
        }
        if (!index_ || index_->path() != task.target || index_->lines() != task.lines.get())
            index_ = std::make_unique<detail::LineIndex>(task.target, task.lines);
        const detail::LineIndex::Outcome outcome = index_->erase(task.line, *erasure);
        if (outcome.status == detail::LineIndex::Outcome::Status::Failed)
            return outcome.failure;
        if (outcome.status == detail::LineIndex::Outcome::Status::NotFound)
            return {};
        owes.data = true;
        if (index_->compactionDue()) {
            // The line is erased whatever comes of this: a compaction that
            // fails leaves the erased lines for a later one.
            const RewriteResult compacted = rewriteFile(
                task.target, task.twin, [&lines](const std::string& current) { return withoutErased(current, lines); },
                task.mode, IfMissing::Fail, FolderSync::Later);
            if (compacted.ok()) {
                index_->forget();
                owes.folder = true;
            } else {
                index_->compactionFailed();
            }
        }
        return {};
    }

    // What is known of a file's lines is not known any more once the writer
    // has rewritten it.
    void forgetLinesOf(const std::string& target)
    {
        if (index_ && index_->path() == target)
            index_->forget();
    }

    // With the lock held on entry and exit; `writing_` keeps waitUntilWritten
    // waiting meanwhile.
    void syncOwed(std::unique_lock<std::mutex>& lock)
    {
        std::vector<std::pair<std::string, Owed>> owed(owed_.begin(), owed_.end());
        owed_.clear();
        writing_ = true;
        lock.unlock();
        for (const auto& [path, what] : owed) {
            if (what.data) {
                // Whatever file the path names now: a file that replaced the
                // one changed in place holds nothing of those changes.
                const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                if (fd >= 0) {
                    ::fdatasync(fd);
                    ::close(fd);
                }
            }
            if (what.folder)
                syncFolderOf(path);
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }

    static void deliver(Task task, const RewriteResult& result)
    {
        if (!task.done)
            return;
        if (task.delivery == Delivery::Writer) {
            task.done(result);
            return;
        }
        if (!task.receiver)
            return;
        detail::postQueuedCall(task.receiver.data(), [done = std::move(task.done), result] { done(result); });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    // Files changed without being made durable yet, and since when.
    std::map<std::string, Owed> owed_;
    bool writing_ = false;
    bool stopping_ = false;
    // Those who wait for everything to be written and synced.
    int flushWaiters_ = 0;
    // The lines of the file removals in place were last made in; only the
    // writer's thread touches it.
    std::unique_ptr<detail::LineIndex> index_;
    std::thread thread_;
};

} // namespace

void RewriteQueue::submit(std::string targetPath, std::string twinPath, int mode, Change change, Done done,
                          IfMissing ifMissing, FolderSync folderSync, Delivery delivery)
{
    Task task;
    task.target = std::move(targetPath);
    task.twin = std::move(twinPath);
    task.mode = mode;
    task.folderSync = folderSync;
    task.change = std::move(change);
    task.done = std::move(done);
    task.delivery = delivery;
    task.receiver = QCoreApplication::instance();
    task.ifMissing = ifMissing;
    Writer::instance().submit(std::move(task));
}

namespace {

Task removalTask(int mode, std::string line, std::shared_ptr<const ErasableLines> lines, RewriteQueue::Done done,
                 Delivery delivery)
{
    Task task;
    task.mode = mode;
    task.folderSync = FolderSync::Later;
    task.line = std::move(line);
    task.lines = lines ? std::move(lines) : std::make_shared<const ErasableLines>();
    task.done = std::move(done);
    task.delivery = delivery;
    task.receiver = QCoreApplication::instance();
    return task;
}

} // namespace

void RewriteQueue::submitRemoval(std::string targetPath, std::string twinPath, int mode, std::string line,
                                 std::shared_ptr<const ErasableLines> lines, Done done, Delivery delivery)
{
    Task task = removalTask(mode, std::move(line), std::move(lines), std::move(done), delivery);
    task.target = std::move(targetPath);
    task.twin = std::move(twinPath);
    Writer::instance().submit(std::move(task));
}

void RewriteQueue::submitRemoval(FindPlace findPlace, int mode, std::string line,
                                 std::shared_ptr<const ErasableLines> lines, Done done, Delivery delivery)
{
    Task task = removalTask(mode, std::move(line), std::move(lines), std::move(done), delivery);
    task.findPlace = std::move(findPlace);
    Writer::instance().submit(std::move(task));
}

void RewriteQueue::waitUntilWritten()
{
    Writer::instance().waitUntilWritten();
}

} // namespace framework
