#include "framework/BackgroundThreadPack.h"
