/*
 * Calls climb() from the lower layer, so linking needs High.cpp.
 */
#include "low/Low.h"

int lowest() { return 1; }

int reachUp() { return climb(); }
