#include "framework/RewriteQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace framework {
namespace {

thread_local bool onWriterThread = false;

struct Task final {
    std::string target;
    std::string twin;
    int mode = 0600;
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
        changed_.wait(lock, [this] { return tasks_.empty() && !writing_; });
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

            // A task without a change only marks its place in the order.
            const RewriteResult result = !batch.front().change ? RewriteResult{} : rewriteFile(
                batch.front().target, batch.front().twin,
                [&batch](const std::string& current) {
                    std::string content = current;
                    for (const auto& task : batch)
                        content = task.change(content);
                    return content;
                },
                batch.front().mode, batch.front().ifMissing);
            for (auto& task : batch)
                deliver(std::move(task), result);

            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    static void deliver(Task task, const RewriteResult& result)
    {
        if (!task.done || !task.receiver)
            return;
        QMetaObject::invokeMethod(
            task.receiver.data(), [done = std::move(task.done), result] { done(result); }, Qt::QueuedConnection);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

void RewriteQueue::submit(std::string targetPath, std::string twinPath, int mode, Change change, Done done,
                          IfMissing ifMissing)
{
    Task task;
    task.target = std::move(targetPath);
    task.twin = std::move(twinPath);
    task.mode = mode;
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
