#pragma once
// The parts of a frame that can differ from the frame before. Each draw on
// the back buffer is known by a signature (a hash of everything that decides
// its pixels) and the rectangle it can touch. Two frames' ordered lists of
// draws are matched in order; a pixel that only matched draws cover is drawn
// by the same draws in the same order in both frames, so it is unchanged.
// The damage is the rectangles of the draws left unmatched, old and new.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/renderer/D3D9Types.h"

namespace gd {

// A 64-bit hash built up from the bytes and values given to it.
class SignatureHash {
 public:
  SignatureHash& Bytes(const void* data, size_t size);
  template <class T>
  SignatureHash& Value(const T& value) {
    return Bytes(&value, sizeof value);
  }
  uint64_t Result() const;

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// What an effect pass's program holds, as far as a draw's pixels and place
// depend on it: a hash of its uniform values, and the matrix that places
// its vertices at ToScreen(matrix × (x, y, z, 1)) where the effect leaves
// placing to us (none: the shader places them, anywhere).
struct EffectUniforms {
  uint64_t hash = 0;
  std::optional<D3DMATRIX> placing;
};

struct DrawRecord {
  uint64_t signature = 0;
  RECT bounds{};  // the pixels the draw can touch; empty when none

  bool operator==(const DrawRecord& o) const {
    return signature == o.signature && bounds.left == o.bounds.left && bounds.top == o.bounds.top &&
           bounds.right == o.bounds.right && bounds.bottom == o.bounds.bottom;
  }
};

inline bool IsEmptyRect(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
inline int64_t RectArea(const RECT& r) {
  return IsEmptyRect(r) ? 0 : int64_t{r.right - r.left} * (r.bottom - r.top);
}
RECT Intersection(const RECT& a, const RECT& b);
RECT BoundingBox(const RECT& a, const RECT& b);

// The bounds of every draw of `before` and `after` that the longest matching
// of the two in order leaves out. Lists too long to match (their unmatched
// middles' product above `maxCells`) answer `whole`.
std::vector<RECT> UnmatchedBounds(std::span<const DrawRecord> before, std::span<const DrawRecord> after,
                                  const RECT& whole, size_t maxCells = size_t{1} << 22);

// `rect` grown outwards to whole cells of a grid of `cell` × `cell` squares
// whose corner is at (0, 0); an empty rectangle stays as it is.
RECT SnappedToGrid(const RECT& rect, LONG cell);

// Rectangles covering every pixel of `rects` inside `clip`, no two
// overlapping and at most `maxCount` of them: overlapping ones are joined
// into their bounding box, and while too many are left, the pair whose box
// adds the least area is joined.
std::vector<RECT> MergedRects(std::vector<RECT> rects, const RECT& clip, size_t maxCount);

// The summed area of rectangles that do not overlap.
int64_t TotalArea(std::span<const RECT> rects);

// What a back buffer holding the frame shown `age` frames ago misses of the
// frame being drawn: its `changes` and those of the frames shown since,
// `before` (the last shown first; an empty list stands for all of it), in
// one list. Empty when all of it is missed: an age of 0 (unknown), an age
// older than `before` reaches, or a frame changed whole since.
std::vector<RECT> ChangesSince(std::span<const RECT> changes, std::span<const std::vector<RECT>> before, int age);

}  // namespace gd
