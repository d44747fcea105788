#pragma once
// How each texture and surface format is stored in GL: the internal format,
// the upload format and type matching the Direct3D byte order, the swizzle
// that gives missing channels Direct3D's values, and the bytes per pixel.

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
};

// Nothing for formats the renderer does not store.
std::optional<PixelFormat> PixelFormatFor(D3DFORMAT format);

}  // namespace gd
