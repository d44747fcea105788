#pragma once
// The last step of a frame on a window: the back buffer copied into one or
// more rectangles of the window (each scaled to fit), then, when given, a
// picture blended over the window (the desktop icons, which belong to the
// window's own places and not to every copy of the scene).

#include <epoxy/gl.h>

#include <span>

#include "platform/renderer/D3D9Types.h"

namespace gd {

// A part of the back buffer and where it goes on the window, both in pixels
// with y growing downwards.
struct PresentCopy {
  RECT source{};
  RECT destination{};

  bool operator==(const PresentCopy& other) const;
};

class PresentCopies {
 public:
  PresentCopies() = default;
  ~PresentCopies();  // needs the context current
  PresentCopies(const PresentCopies&) = delete;
  PresentCopies& operator=(const PresentCopies&) = delete;

  // Copies from `readFramebuffer` (the back buffer) into the window's
  // framebuffer, blacking the window out first when `clear`.
  static void Copy(GLuint readFramebuffer, int windowHeight, std::span<const PresentCopy> copies,
                   bool clear);
  // Blends `texture` (rows top to bottom, the window's size) over the window
  // within `area`, sampled with linear filtering when `smooth`. Leaves the
  // program, blending, culling, depth test, colour mask, viewport, scissor and
  // framebuffer changed; the vertex array and texture units 0 to 3 as they were.
  void DrawOverlay(GLuint texture, const RECT& area, bool smooth, int windowWidth, int windowHeight,
                   GLuint restoreVertexArray);

 private:
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
};

}  // namespace gd
