#pragma once

// Only the lower fixture layer's own files see this header.
inline int lowOwn() { return 1; }
