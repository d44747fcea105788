#include "runtime/FreedMemory.h"

#include <malloc.h>

namespace gd {
namespace {

// Smaller blocks (vertex data, strings, sprite lists) are served from the
// heap as usual; a screen-sized picture is several megabytes.
constexpr int kOwnMappingFrom = 1 << 20;

}  // namespace

void KeepLargeBlocksReturnable() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
}

void ReturnFreedMemory() {
  malloc_trim(0);
}

}  // namespace gd
