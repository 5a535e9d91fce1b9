#pragma once

// A header of the upper fixture layer, which the lower one must not reach.
inline int high() { return 2; }
