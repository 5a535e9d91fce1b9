/*
 * Holds the process-wide lock and replacement counter for file changes, and turns an errno value
 * into a failed result that carries both a readable message and a cause.
 */
#include "framework/private/RewriteSupport.h"

#include "framework/private/Posix.h"

#include <atomic>
#include <cerrno>

namespace framework::detail {

namespace {

RewriteResult::Cause causeOf(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return RewriteResult::Cause::DiskFull;
    case EROFS:
        return RewriteResult::Cause::ReadOnly;
    case EACCES:
    case EPERM:
        return RewriteResult::Cause::NoPermission;
    default:
        return RewriteResult::Cause::Other;
    }
}

} // namespace

std::recursive_mutex& rewriteMutex()
{
    // Recursive, so a thread that already holds it can enter another locked change without
    // deadlock; the language makes its first construction thread-safe.
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

std::atomic<std::uint64_t> replacementCount{0};

} // namespace

std::uint64_t replacements()
{
    return replacementCount.load();
}

void countReplacement()
{
    ++replacementCount;
}

RewriteResult rewriteFailure(RewriteResult::Status status, std::string_view what, const std::string& path, int code)
{
    return {status, describeError(what, path, code), causeOf(code)};
}

} // namespace framework::detail
