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

// Copies from `readFramebuffer` (the back buffer) into the window's
// framebuffer, blacking the window out first when `clear`. The source
// rectangles are measured on a back buffer of `sourceWidth` × `sourceHeight`
// and scaled to the one read, `readWidth` × `readHeight` (a back buffer drawn
// at a smaller rendering scale).
void CopyBackBuffer(GLuint readFramebuffer, UINT readWidth, UINT readHeight, UINT sourceWidth, UINT sourceHeight,
                  int windowHeight, std::span<const PresentCopy> copies, bool clear);

}  // namespace gd
