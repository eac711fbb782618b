#include "allocator.h"

#include <malloc.h>

void limitAllocatorArenas()
{
    // The main arena and one more for every other thread: what several
    // threads allocating at the same moment need here, on a desktop player.
    mallopt(M_ARENA_MAX, 2);
}
