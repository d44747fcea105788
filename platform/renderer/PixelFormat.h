#pragma once
// How each texture and surface format is stored in GL: the internal format,
// the upload format and type matching the Direct3D byte order, the swizzle
// that gives missing channels Direct3D's values, and the bytes per pixel.
//
// The four-byte formats are stored unsized, so the driver keeps the bytes in
// the order they are given: a software rasteriser draws with B,G,R,A
// textures into B,G,R,A targets by paths several times faster than with any
// other pair, as long as the texture is read without a swizzle. The formats
// without alpha therefore keep a real alpha of 255 instead of a swizzle:
// uploads fill it in and drawing into them never writes it.

#include <epoxy/gl.h>

#include <array>
#include <optional>

#include "platform/renderer/D3D9Types.h"

namespace gd {

struct PixelFormat {
  D3DFORMAT format;
  GLenum internalFormat;
  GLenum uploadFormat;
  GLenum uploadType;
  std::array<GLint, 4> swizzle;  // sources of r, g, b, a
  UINT bytesPerPixel;
  bool renderable;
  bool opaqueAlpha = false;  // alpha stored as 255 throughout (see above)
};

// Nothing for formats the renderer does not store.
std::optional<PixelFormat> PixelFormatFor(D3DFORMAT format);

}  // namespace gd
