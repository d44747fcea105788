#pragma once
// How the process hands freed memory back to the system. The player's large
// blocks (decoded pictures, textures the graphics driver keeps in memory,
// screen-sized images) come and go with the slides; left to itself the
// allocator raises its threshold for mapping blocks of their own after the
// first such block is freed, after which they are carved from the heap and
// stay resident as holes between smaller blocks.

namespace gd {

// Keeps blocks from this size up in mappings of their own, returned whole
// when freed. Called once at start, before other threads run.
void KeepLargeBlocksReturnable();
// Returns the free pages the heap still holds, e.g. after slides released
// what they built.
void ReturnFreedMemory();

}  // namespace gd
