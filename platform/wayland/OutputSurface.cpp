/*
 * Puts a layer-shell surface on one Wayland output and keeps its EGL window at the right size.
 * CreateSurface commits without a buffer, the compositor's configure event brings the logical
 * size, and ApplySize turns that size and the current scale into a buffer size, making the EGL
 * window and surface the first time. Scale events lead to ApplySize too, so they may come before
 * or after the configure. From then on MakeCurrent and Swap present frames, and each swap asks for
 * a frame callback whose arrival is passed on to the desktop.
 */
#include "platform/wayland/OutputSurface.h"

#include <epoxy/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cmath>

#include "fractional-scale-v1-client.h"
#include "platform/wayland/WaylandDesktop.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

namespace gd {

void ReleaseOutput(wl_output* output) {
  // Release tells the compositor; outputs bound below version 3 can only be forgotten.
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}
void DestroyXdgOutput(zxdg_output_v1* output) {
  zxdg_output_v1_destroy(output);
}
void DestroySurfaceObject(wl_surface* surface) {
  wl_surface_destroy(surface);
}
void DestroyLayerSurface(zwlr_layer_surface_v1* surface) {
  zwlr_layer_surface_v1_destroy(surface);
}
void DestroyViewport(wp_viewport* viewport) {
  wp_viewport_destroy(viewport);
}
void DestroyFractionalScale(wp_fractional_scale_v1* scale) {
  wp_fractional_scale_v1_destroy(scale);
}
void DestroyEglWindow(wl_egl_window* window) {
  wl_egl_window_destroy(window);
}
void DestroyCallback(wl_callback* callback) {
  wl_callback_destroy(callback);
}

// The listeners of an output's objects, in the order of each interface's events.
struct OutputListeners {
  static constexpr wl_output_listener kOutput = {&OutputSurface::OnGeometry,   &OutputSurface::OnMode,
                                                 &OutputSurface::OnOutputDone, &OutputSurface::OnScale,
                                                 &OutputSurface::OnName,       &OutputSurface::OnDescription};
  static constexpr zxdg_output_v1_listener kXdgOutput = {&OutputSurface::OnLogicalPosition,
                                                         &OutputSurface::OnLogicalSize, &OutputSurface::OnXdgDone,
                                                         &OutputSurface::OnXdgName, &OutputSurface::OnXdgDescription};
  static constexpr zwlr_layer_surface_v1_listener kLayerSurface = {&OutputSurface::OnConfigure,
                                                                   &OutputSurface::OnClosed};
  static constexpr wp_fractional_scale_v1_listener kFractionalScale = {&OutputSurface::OnPreferredScale};
  static constexpr wl_callback_listener kFrame = {&OutputSurface::OnFrameDone};
};

// The listeners keep `this` as their data, so the object must stay at one address while its
// proxies live. Without an xdg-output manager no logical position arrives.
OutputSurface::OutputSurface(WaylandDesktop& desktop, uint32_t globalName, wl_output* output)
    : desktop_(desktop), globalName_(globalName), output_(output) {
  wl_output_add_listener(output, &OutputListeners::kOutput, this);
  if (desktop.XdgOutputManager()) {
    xdgOutput_.reset(zxdg_output_manager_v1_get_xdg_output(desktop.XdgOutputManager(), output));
    zxdg_output_v1_add_listener(xdgOutput_.get(), &OutputListeners::kXdgOutput, this);
  }
}

// Needed because eglSurface_ is a bare handle that must be destroyed by hand, and before the
// window it draws to.
OutputSurface::~OutputSurface() {
  DestroySurface();
}

void OutputSurface::CreateSurface() {
  // A closed surface still counts as existing, so DestroySurface has to run before this makes a
  // new one and clears closed_.
  if (surface_) return;
  closed_ = false;
  surface_.reset(wl_compositor_create_surface(desktop_.Compositor()));
  const uint32_t layer = desktop_.Layer() == WaylandLayer::Bottom ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM
                                                                  : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
  layerSurface_.reset(
      zwlr_layer_shell_v1_get_layer_surface(desktop_.LayerShell(), surface_.get(), output_.get(), layer, "wallpaper"));
  zwlr_layer_surface_v1_add_listener(layerSurface_.get(), &OutputListeners::kLayerSurface, this);
  zwlr_layer_surface_v1_set_anchor(layerSurface_.get(),
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // Size 0 by 0 leaves both dimensions to the compositor. The protocol permits that only with
  // opposite edges anchored, as all four are above.
  zwlr_layer_surface_v1_set_size(layerSurface_.get(), 0, 0);
  // With -1 the surface reaches the output's edges instead of being moved aside for panels that
  // reserve space.
  zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_.get(), -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_.get(), 0);
  SetInputRegion();
  // Both are needed: a buffer at a fractional scale fits the logical size only through a viewport.
  // With either one absent, the output's integer scale is used.
  if (desktop_.FractionalScaleManager() && desktop_.Viewporter()) {
    fractional_.reset(
        wp_fractional_scale_manager_v1_get_fractional_scale(desktop_.FractionalScaleManager(), surface_.get()));
    wp_fractional_scale_v1_add_listener(fractional_.get(), &OutputListeners::kFractionalScale, this);
    viewport_.reset(wp_viewporter_get_viewport(desktop_.Viewporter(), surface_.get()));
  }
  // The first commit has no buffer: the compositor answers with the first configure.
  wl_surface_commit(surface_.get());
}

void OutputSurface::SetInputRegion() {
  if (!surface_) return;
  if (desktop_.TakesPointer()) {
    // The whole surface takes the pointer (no region is an infinite one).
    wl_surface_set_input_region(surface_.get(), nullptr);
  } else {
    // Pointer input passes through to what is below: the input region is empty.
    wl_region* none = wl_compositor_create_region(desktop_.Compositor());
    wl_surface_set_input_region(surface_.get(), none);
    // The compositor copies the region when it is set, so it can go at once.
    wl_region_destroy(none);
  }
  // A configured surface takes the region now; a new one with its first commit.
  if (Drawable()) wl_surface_commit(surface_.get());
}

// Takes things down from the dependent to what it depends on: EGL surface, EGL window, the
// surface's extension objects, then the wl_surface. Dropping frame_ keeps a late callback from
// reporting a frame of the old surface. The sizes return to 0 so that ApplySize waits for the next
// configure, while both scales are kept for a new surface.
void OutputSurface::DestroySurface() {
  DestroyEglSurface();
  frame_.reset();
  frameAsked_ = missed_ = false;
  eglWindow_.reset();
  fractional_.reset();
  viewport_.reset();
  layerSurface_.reset();
  surface_.reset();
  logicalWidth_ = logicalHeight_ = bufferWidth_ = bufferHeight_ = 0;
}

void OutputSurface::DestroyEglSurface() {
  if (!eglSurface_) return;
  EGLDisplay display = desktop_.EglDisplay(nullptr);
  // A surface still current is let go of first; the context stays current without one.
  if (eglGetCurrentSurface(EGL_DRAW) == eglSurface_) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
  }
  eglDestroySurface(display, eglSurface_);
  eglSurface_ = nullptr;
  // The swap interval belongs to the EGL surface, so the next one must have it set again.
  intervalSet_ = false;
}

// Does nothing until a surface exists and a configure has given a positive size. With the integer
// scale, 1920x1080 at scale 2 gives a 3840x2160 buffer.
void OutputSurface::ApplySize() {
  if (!surface_ || logicalWidth_ <= 0 || logicalHeight_ <= 0) return;
  int width = logicalWidth_ * scale_, height = logicalHeight_ * scale_;
  if (fractionalScale_ > 0 && viewport_) {
    // The buffer at the fractional scale, shown at the logical size.
    width = static_cast<int>(std::lround(logicalWidth_ * fractionalScale_ / 120.0));
    height = static_cast<int>(std::lround(logicalHeight_ * fractionalScale_ / 120.0));
    // An earlier call may have set an integer scale; here the viewport alone does the scaling.
    wl_surface_set_buffer_scale(surface_.get(), 1);
    wp_viewport_set_destination(viewport_.get(), logicalWidth_, logicalHeight_);
  } else {
    wl_surface_set_buffer_scale(surface_.get(), scale_);
  }
  // Everything we draw is opaque, so the compositor need not draw what is below.
  wl_region* opaque = wl_compositor_create_region(desktop_.Compositor());
  // Regions are measured in surface coordinates, hence the logical size and not the buffer's.
  wl_region_add(opaque, 0, 0, logicalWidth_, logicalHeight_);
  wl_surface_set_opaque_region(surface_.get(), opaque);
  wl_region_destroy(opaque);
  // Tested only after the scale and region requests, because those can change while the buffer
  // does not: 1920x1080 at scale 2 and 3840x2160 at scale 1 need the same buffer. The requests are
  // pending state and take effect with the surface's next commit.
  if (width == bufferWidth_ && height == bufferHeight_ && eglWindow_) return;
  bufferWidth_ = width, bufferHeight_ = height;
  if (eglWindow_) {
    wl_egl_window_resize(eglWindow_.get(), width, height, 0, 0);
  } else {
    eglWindow_.reset(wl_egl_window_create(surface_.get(), width, height));
  }
  EGLDisplay display = desktop_.EglDisplay(nullptr);
  // Made once and kept across resizes, since wl_egl_window_resize changes the window underneath
  // it.
  if (!eglSurface_ && eglWindow_ && display) {
    EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(display, desktop_.EglConfig(), eglWindow_.get(), nullptr);
    eglSurface_ = surface == EGL_NO_SURFACE ? nullptr : surface;
  }
  // Reached only when the buffer size changed or there was no EGL window yet.
  desktop_.SurfaceChanged();
}

// False until ApplySize has made the EGL surface, so a caller cannot draw before the first
// configure.
bool OutputSurface::MakeCurrent(void* eglContext) {
  if (!eglSurface_) return false;
  EGLDisplay display = desktop_.EglDisplay(nullptr);
  if (!eglMakeCurrent(display, eglSurface_, eglSurface_, eglContext)) return false;
  // eglSwapInterval acts on the surface that is current, so it must follow eglMakeCurrent; once
  // per surface is enough.
  if (!intervalSet_) {
    // The frame callbacks pace us; swapping never waits for the compositor.
    eglSwapInterval(display, 0);
    intervalSet_ = true;
  }
  return true;
}

bool OutputSurface::Swap(const EglDamageSwap& swap, std::span<const GlContext::Rect> damage) {
  if (!eglSurface_) return false;
  // Asked for before the swap because the swap commits the surface, and a frame request belongs to
  // the commit that follows it. Resetting the handle also drops a callback still outstanding.
  frame_.reset(wl_surface_frame(surface_.get()));
  wl_callback_add_listener(frame_.get(), &OutputListeners::kFrame, this);
  frameAsked_ = true;
  missed_ = false;
  frameAskedAt_ = Clock::now();
  return swap.Swap(eglSurface_, damage);
}

void OutputSurface::OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                               int32_t) {}

void OutputSurface::OnScale(void* data, wl_output*, int32_t factor) {
  auto* self = static_cast<OutputSurface*>(data);
  if (factor < 1 || factor == self->scale_) return;
  self->scale_ = factor;
  self->ApplySize();
}

void OutputSurface::OnName(void* data, wl_output*, const char* name) {
  static_cast<OutputSurface*>(data)->name_ = name ? name : "";
}

void OutputSurface::OnDescription(void* data, wl_output*, const char* description) {
  static_cast<OutputSurface*>(data)->description_ = description ? description : "";
}

void OutputSurface::OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* self = static_cast<OutputSurface*>(data);
  self->logicalX_ = x, self->logicalY_ = y;
  // The position has no bearing on the buffer, so the desktop is told directly without going
  // through ApplySize.
  self->desktop_.SurfaceChanged();
}

void OutputSurface::OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                                uint32_t height) {
  auto* self = static_cast<OutputSurface*>(data);
  // The acknowledgement must precede the commit that answers this configure. ApplySize does not
  // commit, so that is left to a later one.
  zwlr_layer_surface_v1_ack_configure(surface, serial);
  self->logicalWidth_ = static_cast<int>(width);
  self->logicalHeight_ = static_cast<int>(height);
  self->ApplySize();
}

// surface_ stays set here, so the handler destroys nothing while events are being dispatched.
void OutputSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
  // Made again by the desktop once the events of this round are read: an
  // output that is going away is gone by then.
  static_cast<OutputSurface*>(data)->closed_ = true;
}

void OutputSurface::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  auto* self = static_cast<OutputSurface*>(data);
  // A repeated value is ignored; a new one that comes before the first configure is only stored,
  // as ApplySize then returns early.
  if (scale == self->fractionalScale_) return;
  self->fractionalScale_ = scale;
  self->ApplySize();
}

void OutputSurface::OnFrameDone(void* data, wl_callback*, uint32_t) {
  auto* self = static_cast<OutputSurface*>(data);
  // A frame callback fires once, so its proxy is finished with. The handle and flag are cleared
  // before the desktop is called, so that a Swap made from within that call would keep its new
  // callback.
  self->frame_.reset();
  self->frameAsked_ = false;
  self->desktop_.FrameTaken(self->missed_);
}

}  // namespace gd
