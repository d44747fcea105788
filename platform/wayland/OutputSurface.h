#pragma once
// One output of the compositor and the wallpaper's surface on it: a layer
// surface made with that output, anchored to all four edges at size 0 × 0
// (the compositor gives the output's size), exclusive zone -1, no keyboard,
// namespace "wallpaper", an input region that is empty unless the desktop
// takes the pointer (then the whole surface), and a fully opaque region. The
// EGL window surface is made at the first configure, resized on a new size,
// and drawn at the output's scale: the integer scale of wl_output, or the
// fractional scale with a viewport where the compositor offers both.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/renderer/EglDamageSwap.h"
#include "platform/renderer/GlContext.h"
#include "platform/wayland/WaylandHandle.h"

struct wl_callback;
struct wl_egl_window;
struct wl_output;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;
struct zxdg_output_v1;

namespace gd {

class WaylandDesktop;

// The destroying requests of the objects an output surface holds.
void ReleaseOutput(wl_output* output);
void DestroyXdgOutput(zxdg_output_v1* output);
void DestroySurfaceObject(wl_surface* surface);
void DestroyLayerSurface(zwlr_layer_surface_v1* surface);
void DestroyViewport(wp_viewport* viewport);
void DestroyFractionalScale(wp_fractional_scale_v1* scale);
void DestroyEglWindow(wl_egl_window* window);
void DestroyCallback(wl_callback* callback);

class OutputSurface {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the bound output; listens to it (and its xdg-output when the
  // desktop offers them). The surface is made by CreateSurface.
  OutputSurface(WaylandDesktop& desktop, uint32_t globalName, wl_output* output);
  // Lets go of everything, the EGL surface first and the output last.
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  uint32_t GlobalName() const { return globalName_; }
  wl_output* Output() const { return output_.get(); }
  const std::string& Name() const { return name_; }
  // The output's description for people (maker, model, connector); empty when none came.
  const std::string& Description() const { return description_; }

  // Makes the layer surface (after `closed`, or when shown again).
  void CreateSurface();
  // Takes the surface away (the output stays): nothing of ours shows on it.
  void DestroySurface();
  bool HasSurface() const { return surface_ != nullptr; }
  wl_surface* Surface() const { return surface_.get(); }
  // The input region as the desktop says (WaylandDesktop::TakesPointer).
  void SetInputRegion();
  // The compositor closed the surface: it is made again while the output is there.
  bool Closed() const { return closed_; }

  // Configured, with an EGL surface to draw on.
  bool Drawable() const { return eglSurface_ != nullptr; }
  // Drawable, and the last frame shown has been taken by the compositor.
  bool Ready() const { return Drawable() && !frameAsked_; }
  // Since when the last frame waits for its callback; none when it came.
  std::optional<Clock::time_point> WaitingSince() const {
    return frameAsked_ ? std::optional(frameAskedAt_) : std::nullopt;
  }
  // The buffer's size in pixels, and the output's place and size in the
  // compositor's logical space.
  int BufferWidth() const { return bufferWidth_; }
  int BufferHeight() const { return bufferHeight_; }
  int LogicalX() const { return logicalX_; }
  int LogicalY() const { return logicalY_; }
  int LogicalWidth() const { return logicalWidth_; }
  int LogicalHeight() const { return logicalHeight_; }

  // A frame was shown on the other outputs while this one still waited:
  // it takes the next frame as soon as the compositor is ready for one.
  void MissFrame() { missed_ = true; }
  bool MissedFrame() const { return missed_; }

  // Makes the EGL surface current on `eglContext` (the first time with
  // swap interval 0: swapping never waits for the compositor).
  bool MakeCurrent(void* eglContext);
  // Asks for the callback of the next frame and shows what was drawn
  // through `swap`, telling the compositor the parts that changed
  // (`damage`, in the buffer's pixels; empty: all of it).
  bool Swap(const EglDamageSwap& swap, std::span<const GlContext::Rect> damage);
  // GlContext::BufferAge of the buffer drawn next, current on the calling thread.
  int BufferAge(const EglDamageSwap& swap) const { return swap.BufferAge(eglSurface_); }

 private:
  friend struct OutputListeners;
  static void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                         int32_t);
  static void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
  static void OnOutputDone(void*, wl_output*) {}
  static void OnScale(void* data, wl_output*, int32_t factor);
  static void OnName(void* data, wl_output*, const char* name);
  static void OnDescription(void* data, wl_output*, const char* description);
  static void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y);
  static void OnLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
  static void OnXdgDone(void*, zxdg_output_v1*) {}
  static void OnXdgName(void*, zxdg_output_v1*, const char*) {}
  static void OnXdgDescription(void*, zxdg_output_v1*, const char*) {}
  static void OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width, uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1*);
  static void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale);
  static void OnFrameDone(void* data, wl_callback* callback, uint32_t);

  // The buffer's size and scale from the surface's logical size and the output's scale.
  void ApplySize();
  void DestroyEglSurface();

  WaylandDesktop& desktop_;
  uint32_t globalName_;
  // Declared in the order they are made; they go in the reverse order,
  // after the EGL surface that draws on them.
  WaylandHandle<wl_output, ReleaseOutput> output_;
  WaylandHandle<zxdg_output_v1, DestroyXdgOutput> xdgOutput_;
  WaylandHandle<wl_surface, DestroySurfaceObject> surface_;
  WaylandHandle<zwlr_layer_surface_v1, DestroyLayerSurface> layerSurface_;
  WaylandHandle<wp_viewport, DestroyViewport> viewport_;
  WaylandHandle<wp_fractional_scale_v1, DestroyFractionalScale> fractional_;
  WaylandHandle<wl_egl_window, DestroyEglWindow> eglWindow_;
  WaylandHandle<wl_callback, DestroyCallback> frame_;
  void* eglSurface_ = nullptr;  // EGLSurface

  std::string name_;
  std::string description_;
  int32_t scale_ = 1;             // wl_output's integer scale
  uint32_t fractionalScale_ = 0;  // in 120ths; 0: none offered
  int logicalX_ = 0, logicalY_ = 0;
  bool intervalSet_ = false;
  bool closed_ = false;
  int logicalWidth_ = 0, logicalHeight_ = 0;  // from the last configure
  int bufferWidth_ = 0, bufferHeight_ = 0;
  bool frameAsked_ = false;
  bool missed_ = false;
  Clock::time_point frameAskedAt_;
};

}  // namespace gd
