#pragma once
// Showing an EGL window surface with the parts of it that changed, and how
// old its back buffer is, through what the display offers for it
// (EGL_EXT_buffer_age, EGL_KHR_ or EGL_EXT_swap_buffers_with_damage). Without
// them a frame is shown whole and the age is unknown (0).

#include <span>

#include "platform/renderer/GlContext.h"

namespace gd {

class EglDamageSwap {
 public:
  EglDamageSwap() = default;
  // Looks up what `display` (an initialised EGLDisplay) offers.
  explicit EglDamageSwap(void* display);

  // GlContext::BufferAge of `surface`, current on the calling thread.
  int BufferAge(void* surface) const;
  // Shows what was drawn on `surface`, `damage` (y down; empty: all of it)
  // told to the window system where it can take it.
  bool Swap(void* surface, std::span<const GlContext::Rect> damage) const;

 private:
  enum class WithDamage { Unoffered, Khr, Ext };

  void* display_ = nullptr;  // EGLDisplay
  bool bufferAge_ = false;
  WithDamage withDamage_ = WithDamage::Unoffered;
};

}  // namespace gd
