#pragma once
// The damaged rectangles of a frame as a window system takes them: within
// the window, few, and in OpenGL's window coordinates (y growing upwards).

#include <span>
#include <vector>

#include "platform/renderer/GlContext.h"

namespace gd {

// The parts of `damage` inside a window of `width` × `height`; rectangles
// with nothing inside it are left out.
std::vector<GlContext::Rect> ClipDamage(std::span<const GlContext::Rect> damage, int width, int height);

// Replaces any two rectangles by their bounding box while that copies no
// more pixels than the two copies do plus `pixelsPerCopy`, what one copy
// costs beyond its pixels.
void JoinDamage(std::vector<GlContext::Rect>& rects, long long pixelsPerCopy);

// `rect` of a window `height` pixels high with y counted from its bottom
// edge up to the rectangle's lower edge, as OpenGL and EGL count it.
GlContext::Rect FlipToGl(const GlContext::Rect& rect, int height);

}  // namespace gd
