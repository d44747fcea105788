#pragma once
// The luminance of a layer's picture at a small size, for glyphs whose
// brightness follows the picture. A screen-sized picture is first halved on
// the device while it stays over twice the map's size both ways, so a
// quarter of it or less comes back to the processor to be filtered down.

#include <vector>

#include "platform/renderer/Device.h"

namespace gd {

// The surface to filter `picture` down from to a side × side map: the
// picture's own top level when it is small or of a format the device cannot
// draw into, else a system-memory copy of it halved on the device while both
// halves keep at least twice `side` pixels. A halving averages each two-by-two
// square, so the copy is still an average of the picture, and the filter
// after it spans two or more of its pixels, as it would the picture's. Null
// when the device fails.
ComPtr<IDirect3DSurface9> ShrunkForMap(IDirect3DDevice9* device, IDirect3DTexture9* picture, UINT side);

// side × side luminances (0.299 R + 0.587 G + 0.114 B, each channel in 0..1),
// rows top to bottom, of `picture` filtered down with a triangle filter through
// a side × side texture of 4 bytes a texel; empty when the device fails.
std::vector<float> PictureLuminance(IDirect3DDevice9* device, IDirect3DTexture9* picture, UINT side);

}  // namespace gd
