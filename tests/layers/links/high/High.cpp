/*
 * Builds climb() on lowest(), which the lower layer must supply.
 */
#include "low/Low.h"

int climb() { return lowest() + 1; }
