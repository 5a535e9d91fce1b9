/*
 * Defines lowest() through low(), amid includes that reach the upper layer.
 */
#include "low/Low.h"
#include "high/High.h"
#include "../high/High.h"
#include "Low.h"
#include <queue>
#include <QString>
// #include "high/High.h"
  #  include   "high/High.h"
#include "low/LowOwn.h"

int lowest() { return low(); }
