#pragma once

#include <functional>

namespace framework {

// Work that draws nothing runs on a thread of its own: `body` runs there and
// the thread ends with it. No such thread outlives the program's end: the
// end (Runtime::shutdown, or the exit handlers) calls `stop`, which must make
// `body` return soon (it is called from another thread), cuts every HTTP
// connection, and joins the thread. A thread that has ended is joined when
// the next one starts. False when no thread could start (the program is
// ending).
bool startWorkerThread(std::function<void()> body, std::function<void()> stop);

} // namespace framework
