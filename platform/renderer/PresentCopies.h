#pragma once
// The last step of a frame on a window: the back buffer copied into one or
// more rectangles of the window, each scaled to fit. What belongs to the
// window's own places rather than to every copy (the desktop icons) is drawn
// on the window afterwards.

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

// Copies the back buffer into the window's framebuffer. A copy of the
// back buffer's own size is a plain framebuffer copy; a scaled one is drawn
// as a textured quad with linear filtering, which a software rasteriser
// samples several times faster than a filtered framebuffer blit. Made and
// used with the device's context current; it leaves the GL state of drawing
// (program, vertex array, blending, depth, culling, colour mask, viewport,
// scissor and clip origin) changed, for the device to apply its own again.
class PresentCopier {
 public:
  PresentCopier();
  ~PresentCopier();
  PresentCopier(const PresentCopier&) = delete;
  PresentCopier& operator=(const PresentCopier&) = delete;

  // Copies from the back buffer, `readTexture` attached to `readFramebuffer`
  // and `readWidth` × `readHeight` large, blacking the window out first when
  // `clear`. The source rectangles are measured on a back buffer of
  // `sourceWidth` × `sourceHeight` and scaled to the one read (a back buffer
  // drawn at a smaller rendering scale). Only the window's pixels inside
  // `within` (y down, not overlapping; empty: all of them) are written, each
  // exactly as a copy of the whole window writes it: every copy is drawn
  // whole with the scissor narrowed to each rectangle.
  void Copy(GLuint readFramebuffer, GLuint readTexture, UINT readWidth, UINT readHeight, UINT sourceWidth,
            UINT sourceHeight, int windowWidth, int windowHeight, std::span<const PresentCopy> copies, bool clear,
            std::span<const RECT> within = {});
  // Draws into the bound framebuffer's first pixel with nothing to read. The
  // driver holds on to the texture a scaled copy last read until another
  // draw reads something else; after this, it holds none.
  void ForgetSource();

 private:
  void DrawScaled(GLuint readTexture, UINT readWidth, UINT readHeight, const RECT& source, const RECT& destination,
                  int windowWidth, int windowHeight);

  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  GLuint sampler_ = 0;
  GLint sourceAt_ = -1;
  GLint destinationAt_ = -1;
  bool drawStateSet_ = false;
};

}  // namespace gd
