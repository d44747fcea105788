#pragma once
// Where a screen effect's mask lets the effect show: the rectangle, in the
// mask's texture coordinates (0 to 1 across and down the picture
// rectangle), outside which every texel of the mask is dark (red 0, or 1 of
// 255, which lets no visible part of the effect through). Filtering reads
// the neighbours of a texel too, so the rectangle reaches one texel beyond
// the last bright one on each side.

#include "platform/renderer/Resources.h"

namespace gd {

struct MaskArea {
  float left = 0, top = 0, right = 1, bottom = 1;

  bool Whole() const { return left <= 0 && top <= 0 && right >= 1 && bottom >= 1; }
  bool Empty() const { return left >= right || top >= bottom; }
  bool operator==(const MaskArea&) const = default;
};

// The area of `mask`'s top level whose red channel is above 1. Without a mask,
// or with one whose texels cannot be read as 8-bit channels, the whole
// rectangle.
MaskArea ShownMaskArea(IDirect3DTexture9* mask);

}  // namespace gd
