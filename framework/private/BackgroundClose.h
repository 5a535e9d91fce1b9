#pragma once

namespace framework::detail {

// Closes a file descriptor on a thread of its own. When the descriptor is the
// last hold on a file whose last name is gone, the close frees the file's
// blocks, which on a journalling file system can take longer than writing
// the replacement did; whoever replaces a file holds the old one open across
// the rename and lets it go here, so that the freeing is off its way.
void closeInBackground(int fd);

// Returns once every descriptor handed over so far is closed.
void waitForBackgroundCloses();

} // namespace framework::detail
