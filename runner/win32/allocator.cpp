#include "allocator.h"

// The Windows heap has no per-thread arenas to limit.
void limitAllocatorArenas() {}
