#pragma once

// Keeps the C allocator to a few arenas. By default every thread that
// allocates may get an arena of its own (up to eight a core), and memory
// freed in one stays there: a player's dozen threads (the scene graph's
// renderer, the rasterizer's, libmpv's, the index library's) then hold
// megabytes the process no longer uses. Called first in main, before any
// thread starts.
void limitAllocatorArenas();
