/*
 * Passes low() on to lowOwn(), bringing LowOwn.h into its includers.
 */
#pragma once

#include "low/LowOwn.h"

inline int low() { return lowOwn(); }
