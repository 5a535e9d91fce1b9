/*
 * Hands out and takes back connections through one mutex-guarded deque, ordered by when each was
 * given back. Taking removes the entry, so no other request finds it until it is given back at the
 * end. Closing empties the deque first, then shuts down the connections in use as well.
 */
#include "framework/private/HttpConnectionPool.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace framework::detail {
namespace {

constexpr std::size_t kIdlePerTarget = 6;

std::mutex poolMutex;

std::deque<std::shared_ptr<HttpConnection>>& idleConnections()
{
    // Never destroyed: closeHttpConnections empties it at the end of the
    // program, and a late request may still come through here after that.
    static auto* idle = new std::deque<std::shared_ptr<HttpConnection>>();
    return *idle;
}

} // namespace

std::shared_ptr<HttpConnection> HttpConnectionPool::take(const HttpTarget& target)
{
    std::lock_guard lock(poolMutex);
    auto& idle = idleConnections();
    // Newest at the back.
    for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
        if ((*it)->serves(target)) {
            auto connection = std::move(*it);
            // The base of a reverse iterator lies one element further on, hence the step; erasing
            // also drops the null pointer the move left.
            idle.erase(std::next(it).base());
            return connection;
        }
    }
    // A connection whose CA file changed is of no further use.
    std::erase_if(idle, [&target](const std::shared_ptr<HttpConnection>& c) {
        // Reached only when nothing idle serves the target; a connection failing its own target
        // has a changed CA file.
        if (c->target().tls == target.tls && c->target().host == target.host && c->target().port == target.port
            && !c->serves(c->target())) {
            c->retire();
            return true;
        }
        return false;
    });
    return std::make_shared<HttpConnection>(target);
}

void HttpConnectionPool::giveBack(std::shared_ptr<HttpConnection> connection)
{
    if (!connection)
        return;
    std::lock_guard lock(poolMutex);
    auto& idle = idleConnections();
    const HttpTarget target = connection->target();
    idle.push_back(std::move(connection));
    const auto sameTarget = [&target](const std::shared_ptr<HttpConnection>& c) { return c->target() == target; };
    // The count includes the one just added: a seventh makes 7 > 6, and retiring one restores the
    // cap.
    if (static_cast<std::size_t>(std::count_if(idle.begin(), idle.end(), sameTarget)) > kIdlePerTarget) {
        const auto oldest = std::find_if(idle.begin(), idle.end(), sameTarget);
        (*oldest)->retire();
        idle.erase(oldest);
    }
}

void closeHttpConnections()
{
    {
        std::lock_guard lock(poolMutex);
        for (const auto& connection : idleConnections())
            connection->retire();
        idleConnections().clear();
    }
    // Outside the lock, since joining threads can block.
    HttpConnection::closeAll();
}

} // namespace framework::detail
