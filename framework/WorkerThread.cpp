#include "framework/WorkerThread.h"

#include "framework/private/HttpConnection.h"

#include <utility>

namespace framework {

bool startWorkerThread(std::function<void()> body, std::function<void()> stop)
{
    // The connections' registry owns every thread of the program's own, so
    // that one join at the end covers them all, in the order that works.
    return detail::HttpConnection::spawnWorker(std::move(body), std::move(stop));
}

} // namespace framework
