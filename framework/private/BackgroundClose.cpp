#include "framework/private/BackgroundClose.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace framework::detail {

namespace {

// Never destroyed and never joined: a close that is still owed when the
// process ends is done by the system, and no exit handler can find the
// thread or its queue gone while it runs.
class Closer final {
public:
    static Closer& instance()
    {
        static Closer* closer = new Closer;
        return *closer;
    }

    void hand(int fd)
    {
        {
            std::lock_guard lock(mutex_);
            if (!started_) {
                std::thread([this] { run(); }).detach();
                started_ = true;
            }
            owed_.push_back(fd);
        }
        changed_.notify_all();
    }

    void waitUntilClosed()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return owed_.empty() && !closing_; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !owed_.empty(); });
            std::vector<int> fds;
            fds.swap(owed_);
            closing_ = true;
            lock.unlock();
            for (const int fd : fds)
                ::close(fd);
            lock.lock();
            closing_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> owed_;
    bool closing_ = false;
    bool started_ = false;
};

} // namespace

void closeInBackground(int fd)
{
    if (fd >= 0)
        Closer::instance().hand(fd);
}

void waitForBackgroundCloses()
{
    Closer::instance().waitUntilClosed();
}

} // namespace framework::detail
