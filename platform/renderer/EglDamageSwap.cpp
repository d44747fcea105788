/*
 * Shows a window surface, passing the changed rectangles along where the display has an extension
 * for it, and reads the back buffer's age. The constructor looks up the extensions once, and the
 * two methods choose their path from what it stored.
 */
#include "platform/renderer/EglDamageSwap.h"

#include <epoxy/egl.h>

#include <vector>

#include "platform/renderer/DamageRects.h"

namespace gd {

EglDamageSwap::EglDamageSwap(void* display) : display_(display) {
  bufferAge_ = epoxy_has_egl_extension(display, "EGL_EXT_buffer_age");
  // The KHR form is preferred when both are offered.
  if (epoxy_has_egl_extension(display, "EGL_KHR_swap_buffers_with_damage")) {
    withDamage_ = WithDamage::Khr;
  } else if (epoxy_has_egl_extension(display, "EGL_EXT_swap_buffers_with_damage")) {
    withDamage_ = WithDamage::Ext;
  }
}

int EglDamageSwap::BufferAge(void* surface) const {
  EGLint age = 0;
  // A missing extension, a null surface and a failed query all give 0, an unknown age.
  if (!bufferAge_ || !surface || !eglQuerySurface(display_, surface, EGL_BUFFER_AGE_EXT, &age)) return 0;
  return age;
}

bool EglDamageSwap::Swap(void* surface, std::span<const GlContext::Rect> damage) const {
  if (!surface) return false;
  if (damage.empty() || withDamage_ == WithDamage::Unoffered) return eglSwapBuffers(display_, surface) == EGL_TRUE;
  EGLint width = 0, height = 0;
  eglQuerySurface(display_, surface, EGL_WIDTH, &width);
  eglQuerySurface(display_, surface, EGL_HEIGHT, &height);
  std::vector<EGLint> rects;
  for (const GlContext::Rect& rect : ClipDamage(damage, width, height)) {
    // EGL measures these rectangles from the lower-left corner, while damage comes with y down.
    const GlContext::Rect flipped = FlipToGl(rect, height);
    rects.insert(rects.end(), {flipped.x, flipped.y, flipped.width, flipped.height});
  }
  // Nothing of the damage on the surface: no rectangles would mean all of
  // it, so the frame is shown whole.
  if (rects.empty()) return eglSwapBuffers(display_, surface) == EGL_TRUE;
  // Four numbers make one rectangle, so 8 entries give a count of 2.
  const auto count = static_cast<EGLint>(rects.size() / 4);
  const EGLBoolean shown = withDamage_ == WithDamage::Khr
                               ? eglSwapBuffersWithDamageKHR(display_, surface, rects.data(), count)
                               : eglSwapBuffersWithDamageEXT(display_, surface, rects.data(), count);
  return shown == EGL_TRUE;
}

}  // namespace gd
