#pragma once
// Picture resizing for textures that must change size (for instance to a
// power of two) before upload.

#include "platform/renderer/ImageCodec.h"

namespace gd {

// Returns `src` resized to width x height with a triangle filter, applied to
// each axis separately with pixel centres aligned (the centre of destination
// pixel i lies at (i + 0.5) * srcSize / dstSize in source pixel units):
//   - enlarging an axis interpolates linearly between the two nearest source
//     pixel centres (edges repeat the outermost pixel);
//   - shrinking an axis averages the source span each destination pixel
//     covers, partly covered source pixels weighted by their coverage, so
//     every source pixel counts equally overall.
// Formats: A8R8G8B8 and X8R8G8B8 (B,G,R,A bytes) and the one-byte A8 and L8.
// For A8R8G8B8 colours are weighted by their alpha, so fully transparent
// pixels do not darken their neighbours. `info` is copied from `src`.
// Throws std::invalid_argument for another format, a zero size, or pixels
// that do not match the stated size.
DecodedImage ResampleImage(const DecodedImage& src, UINT width, UINT height);

// The smallest power of two not less than `value` (1 for 0); 0 when that
// does not fit in a UINT.
UINT NextPowerOfTwo(UINT value);

}  // namespace gd
