#pragma once

#include "framework/AtomicRewrite.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace framework::detail {

// Held by every change of a file this process makes, rewrite or change in
// place, from reading the file to replacing or overwriting it, so that no
// change ever falls between another's read and its write.
std::recursive_mutex& rewriteMutex();

// How many times this process has replaced a file by a rename so far. A
// file that was read before and whose count has moved on since may be
// another file under the same inode number, so it is read again.
std::uint64_t replacements();
void countReplacement();

// A failed change: "what: path: the system's reason", with the cause a user
// can mend where errno names one.
RewriteResult rewriteFailure(RewriteResult::Status status, std::string_view what, const std::string& path, int code);

} // namespace framework::detail
