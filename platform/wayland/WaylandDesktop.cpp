/*
 * Holds the connection to the compositor and turns its registry into outputs, a pointer and a
 * window watcher that the rest of the program can use. Connect does the setup in a fixed order:
 * globals, seat, EGL, surfaces. After that the owner calls Dispatch regularly, which runs the
 * listeners and then reports everything that changed with one callback. Listeners and setters mark
 * a change in a shared flag rather than calling that callback themselves. The outputs, seen
 * together, form one window in buffer pixels, and pointer positions are translated into it.
 */
#include "platform/wayland/WaylandDesktop.h"

#include <epoxy/egl.h>
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

namespace gd {

// This and the functions after it give WaylandHandle a destroyer for each object type.
void DisconnectDisplay(wl_display* display) {
  wl_display_disconnect(display);
}
void DestroyRegistry(wl_registry* registry) {
  wl_registry_destroy(registry);
}
void DestroyCompositor(wl_compositor* compositor) {
  wl_compositor_destroy(compositor);
}
void DestroyLayerShell(zwlr_layer_shell_v1* shell) {
  // Older versions of the protocol have no destroy request; sending one would be a protocol error,
  // so only the client's own object is dropped.
  if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
    zwlr_layer_shell_v1_destroy(shell);
  } else {
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
  }
}
void DestroyXdgOutputManager(zxdg_output_manager_v1* manager) {
  zxdg_output_manager_v1_destroy(manager);
}
void DestroyViewporter(wp_viewporter* viewporter) {
  wp_viewporter_destroy(viewporter);
}
void DestroyFractionalScaleManager(wp_fractional_scale_manager_v1* manager) {
  wp_fractional_scale_manager_v1_destroy(manager);
}
void DestroyShm(wl_shm* shm) {
  wl_shm_destroy(shm);
}

namespace {

// The versions of each interface this code was written for.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kXdgOutputManagerVersion = 3;
constexpr uint32_t kToplevelManagerVersion = 3;
constexpr uint32_t kSeatVersion = 5;

// Binds at the lower of the two versions: a seat offered at 9 is bound at 5, one offered at 3
// stays at 3. Asking for more than is offered is a protocol error, and binding higher than ours
// could bring events the listeners have no entry for.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t ours) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, ours)));
}

// Names the display for error texts, with the same fallbacks libwayland uses when it is given no
// name.
std::string DisplayText(const char* displayName) {
  if (displayName) return displayName;
  const char* variable = std::getenv("WAYLAND_DISPLAY");
  return variable ? variable : "wayland-0";
}

}  // namespace

// Returns null on failure, with the reason in `error` when the caller gave one; the half-built
// desktop is then taken down by its destructor, which therefore has to cope with members that were
// never set.
std::unique_ptr<WaylandDesktop> WaylandDesktop::Connect(const char* displayName, WaylandLayer layer,
                                                        std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return nullptr;
  };
  std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop(layer));
  desktop->display_.reset(wl_display_connect(displayName));
  if (!desktop->display_) {
    return fail("cannot connect to the Wayland compositor at " + DisplayText(displayName) + ": " +
                std::strerror(errno));
  }
  // Static because libwayland keeps only the pointer to the listener, which must outlive the
  // registry.
  static const wl_registry_listener kRegistryListener = {&OnGlobal, &OnGlobalRemove};
  desktop->registry_.reset(wl_display_get_registry(desktop->display_.get()));
  wl_registry_add_listener(desktop->registry_.get(), &kRegistryListener, desktop.get());
  // The globals, then what the outputs tell about themselves.
  if (!desktop->Roundtrip()) return fail("the Wayland compositor closed the connection");
  if (!desktop->compositor_) return fail("the Wayland compositor offers no wl_compositor");
  if (!desktop->layerShell_) return fail("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)");
  // The seat once the compositor and the shared memory for its cursor are known.
  desktop->bound_ = true;
  desktop->BindSeat();
  // EGL is there before the first configure makes a surface to draw on.
  std::string eglError;
  if (!desktop->EglDisplay(&eglError)) return fail(eglError);
  for (const auto& output : desktop->outputs_) output->CreateSurface();
  if (!desktop->Roundtrip()) return fail("the Wayland compositor closed the connection");
  return desktop;
}

// Uses a short-lived connection of its own and binds nothing: it only compares the announced
// interface names. `why` is written only when the answer is false.
bool WaylandDesktop::OffersLayerShell(const char* displayName, std::string* why) {
  std::string error;
  // Connecting binds the globals but makes no surface before the layer shell is known.
  WaylandHandle<wl_display, DisconnectDisplay> display(wl_display_connect(displayName));
  if (!display) {
    if (why) *why = "cannot connect to the Wayland compositor at " + DisplayText(displayName);
    return false;
  }
  bool offered = false;
  static const wl_registry_listener kListener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, uint32_t) {}};
  // Declared after the display, so it is destroyed before the connection closes.
  WaylandHandle<wl_registry, DestroyRegistry> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &kListener, &offered);
  if (wl_display_roundtrip(display.get()) < 0) {
    if (why) *why = "the Wayland compositor at " + DisplayText(displayName) + " closed the connection";
    return false;
  }
  if (!offered && why) *why = "the Wayland compositor at " + DisplayText(displayName) + " offers no layer shell";
  return offered;
}

// The order matters: the pointer and the watcher hold objects of this connection and callbacks
// into this desktop, so they go first. The display handle is a member and is released only after
// this body, so EGL is terminated while the connection still exists.
WaylandDesktop::~WaylandDesktop() {
  pointer_.reset();
  toplevels_.reset();
  // Every EGL surface goes with its output before the EGL display.
  outputs_.clear();
  if (eglDisplay_) eglTerminate(eglDisplay_);
}

// Waits until the compositor has handled all requests sent so far. Changes found on the way are
// not reported by the next Dispatch, since the flag is cleared; the caller has to look at the
// outputs itself.
bool WaylandDesktop::Roundtrip() {
  if (wl_display_roundtrip(display_.get()) < 0) return false;
  changed_ = false;
  return true;
}

void WaylandDesktop::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t version) {
  auto* self = static_cast<WaylandDesktop*>(data);
  // Makes the comparisons below go by text; comparing the plain C strings would compare addresses.
  const std::string_view kind = interface;
  if (kind == wl_compositor_interface.name) {
    self->compositor_.reset(Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion));
  } else if (kind == zwlr_layer_shell_v1_interface.name) {
    self->layerShell_.reset(
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion));
  } else if (kind == zxdg_output_manager_v1_interface.name) {
    self->xdgOutputManager_.reset(Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface,
                                                               version, kXdgOutputManagerVersion));
  } else if (kind == wp_viewporter_interface.name) {
    self->viewporter_.reset(Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1));
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    self->fractionalScaleManager_.reset(
        Bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1));
  } else if (kind == wl_shm_interface.name) {
    self->shm_.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1));
  } else if (kind == wl_seat_interface.name && self->seatName_ == 0) {
    // Only one seat is used at a time; further ones are ignored while this name is set. The
    // version is kept for a bind that may come later.
    self->seatName_ = name, self->seatVersion_ = version;
    if (self->bound_) self->BindSeat();
  } else if (kind == wl_output_interface.name) {
    self->AddOutput(name, version);
  } else if (kind == zwlr_foreign_toplevel_manager_v1_interface.name && !self->toplevels_) {
    auto* manager = Bind<zwlr_foreign_toplevel_manager_v1>(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                                                           version, kToplevelManagerVersion);
    self->toplevels_ = std::make_unique<ToplevelWatcher>(manager, [self] {
      // Looked up at each call, so the callback may be set after the watcher was made.
      if (self->coversChanged_) self->coversChanged_();
    });
  }
}

void WaylandDesktop::BindSeat() {
  // The name 0 stands for no seat. A pointer that already exists is kept, so calling this twice
  // does no harm.
  if (seatName_ == 0 || pointer_) return;
  pointer_ = std::make_unique<SeatPointer>(
      Bind<wl_seat>(registry_.get(), seatName_, &wl_seat_interface, seatVersion_, kSeatVersion), compositor_.get(),
      shm_.get(), [this](const SeatPointerEvent& event) { TranslatePointer(event); });
}

void WaylandDesktop::AddOutput(uint32_t name, uint32_t version) {
  auto* output = Bind<wl_output>(registry_.get(), name, &wl_output_interface, version, kOutputVersion);
  auto surface = std::make_unique<OutputSurface>(*this, name, output);
  // Outputs announced with the first globals get their surfaces once the layer shell is known.
  if (layerShell_ && compositor_ && shown_) surface->CreateSurface();
  // Keeps the outputs sorted by global name, whatever order they are announced in: with 12 and 40
  // present, 33 goes in before 40. Places lays them side by side in this order.
  const auto at =
      std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& other) { return other->GlobalName() > name; });
  outputs_.insert(at, std::move(surface));
  changed_ = true;
}

void WaylandDesktop::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandDesktop*>(data);
  if (name == self->seatName_) {
    self->pointer_.reset();
    // Frees the place for a seat announced later.
    self->seatName_ = 0;
    return;
  }
  // An output unplugged or turned off: what belongs to it goes, the player plays on.
  const auto at = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                               [name](const auto& output) { return output->GlobalName() == name; });
  if (at == self->outputs_.end()) return;
  // This destroys the OutputSurface, so pointers from ReadyOutputs or FindOutput must not be kept
  // across a Dispatch or Roundtrip.
  self->outputs_.erase(at);
  self->changed_ = true;
}

// For the caller's event loop to wait on; Dispatch itself does not wait for events.
int WaylandDesktop::Fd() const {
  return wl_display_get_fd(display_.get());
}

// One round without waiting: read what has arrived, run the listeners, bring closed surfaces back,
// send the requests and report changes. False means the connection is broken and cannot be used
// further.
bool WaylandDesktop::Dispatch() {
  wl_display* display = display_.get();
  // A read can be prepared only while the queue is empty, so events already queued are run first
  // until it succeeds.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  // The timeout of 0 only asks whether data is there; reading without that check could block.
  pollfd watched{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN)) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    // A prepared read must end in either a read or a cancel, or other threads that read this
    // display would be left waiting.
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) return false;
  // Surfaces the compositor closed come back while their output is there.
  for (const auto& output : outputs_) {
    // Done here, after the listeners have returned, so that a surface is not destroyed from inside
    // its own closed event. While the wallpaper is hidden, closed surfaces stay away.
    if (output->Closed() && shown_) {
      output->DestroySurface();
      output->CreateSurface();
      changed_ = true;
    }
  }
  // EAGAIN means that the socket is full for now; the remaining requests stay queued for a later
  // flush and the connection is still good.
  if (wl_display_flush(display) < 0 && errno != EAGAIN) return false;
  if (changed_) {
    // Cleared before the call, so that a change the callback itself makes is reported in the next
    // round.
    changed_ = false;
    if (outputsChanged_) outputsChanged_();
  }
  return true;
}

// Only marks the change; several in one round lead to a single callback at the end of Dispatch.
void WaylandDesktop::SurfaceChanged() {
  changed_ = true;
}

// One entry for each output in the order of the list, including those that cannot be drawn yet, so
// the indexes need not match those of Places. Without a window watcher every output counts as
// uncovered.
std::vector<OutputCover> WaylandDesktop::Covers() const {
  std::vector<OutputCover> covers;
  for (const auto& output : outputs_)
    covers.push_back(toplevels_ ? toplevels_->CoverOf(output->Output()) : OutputCover{});
  return covers;
}

void WaylandDesktop::FrameTaken(bool missed) {
  if (frameDone_) frameDone_(missed);
}

void WaylandDesktop::MarkMissedFrames() {
  for (const auto& output : outputs_) {
    // Drawable but not ready means that its last frame still waits for the compositor. Outputs
    // with no EGL surface are left out, as they have missed nothing.
    if (output->Drawable() && !output->Ready()) output->MissFrame();
  }
}

void WaylandDesktop::SetShown(bool shown) {
  if (shown == shown_) return;
  // Set before the surfaces are touched; AddOutput and Dispatch check it too, so no surface is
  // made behind a hidden wallpaper's back.
  shown_ = shown;
  for (const auto& output : outputs_) {
    if (shown) {
      output->CreateSurface();
    } else {
      output->DestroySurface();
    }
  }
  // Sends the requests now instead of at the next Dispatch.
  wl_display_flush(display_.get());
  changed_ = true;
}

void WaylandDesktop::SetTakesPointer(bool takes) {
  if (takes == takesPointer_) return;
  // Has to be set before the loop, because each output takes its input region from the desktop's
  // current answer.
  takesPointer_ = takes;
  for (const auto& output : outputs_) output->SetInputRegion();
  wl_display_flush(display_.get());
}

// Turns a position on one surface into a position in the joint window. With a logical width of
// 1920, a buffer of 3840 and a place at x 1920, the scale is 2 and an event at 100.5 lands at 1920
// + 201 = 2121. Events are dropped when no output has the surface or its logical size is not known
// yet, which also keeps the divisions below from dividing by zero.
void WaylandDesktop::TranslatePointer(const SeatPointerEvent& event) {
  if (!pointerHandler_ || !takesPointer_) return;
  const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                   [&](const auto& candidate) { return candidate->Surface() == event.surface; });
  if (output == outputs_.end() || (*output)->LogicalWidth() <= 0 || (*output)->LogicalHeight() <= 0) return;
  for (const OutputPlace& place : Places()) {
    // Matched by name and not by index, because Places leaves out outputs that cannot be drawn.
    if (place.id != static_cast<int>((*output)->GlobalName())) continue;
    // Logical coordinates on the surface to the pixels of its buffer's place.
    const double scaleX = static_cast<double>(place.width) / (*output)->LogicalWidth();
    const double scaleY = static_cast<double>(place.height) / (*output)->LogicalHeight();
    pointerHandler_({event.kind, place.x + static_cast<int>(event.x * scaleX),
                     place.y + static_cast<int>(event.y * scaleY), event.button, event.time});
    return;
  }
}

void WaylandDesktop::SetSpan(bool span) {
  if (span == span_) return;
  span_ = span;
  changed_ = true;
}

// Computed afresh on each call from the outputs that can be drawn. Side by side, widths of 1920
// and 2560 give x 0 and 1920, both at y 0. Spanning, an output at logical x -1280 with logical
// width 1280 and a buffer of 2560 gets -2560; next to one at 0, the final shift by the leftmost
// value makes them 0 and 2560.
std::vector<OutputPlace> WaylandDesktop::Places() const {
  std::vector<OutputPlace> places;
  int nextX = 0;
  int left = 0, top = 0;
  bool first = true;
  for (const auto& output : outputs_) {
    if (!output->Drawable()) continue;
    OutputPlace place{static_cast<int>(output->GlobalName()), 0, 0, output->BufferWidth(), output->BufferHeight()};
    if (span_) {
      // The logical layout at each output's own buffer scale.
      place.x = output->LogicalX() * output->BufferWidth() / std::max(1, output->LogicalWidth());
      place.y = output->LogicalY() * output->BufferHeight() / std::max(1, output->LogicalHeight());
      // The first output sets the corner whatever its value; otherwise the starting 0 would win
      // over a layout that begins at, say, 1920.
      if (first || place.x < left) left = place.x;
      if (first || place.y < top) top = place.y;
      first = false;
    } else {
      place.x = nextX;
      nextX += place.width;
    }
    places.push_back(place);
  }
  // Spanning, the window starts at the top-left of the outputs' layout.
  for (OutputPlace& place : places) place.x -= span_ ? left : 0, place.y -= span_ ? top : 0;
  return places;
}

// The right and bottom edges reached by any output, as the places start at 0: 1920 × 1080 beside
// 2560 × 1440 gives 4480 × 1440. With nothing to draw on it is 0 × 0.
std::pair<int, int> WaylandDesktop::WindowSize() const {
  int width = 0, height = 0;
  for (const OutputPlace& place : Places()) {
    width = std::max(width, place.x + place.width);
    height = std::max(height, place.y + place.height);
  }
  return {width, height};
}

std::vector<OutputSurface*> WaylandDesktop::ReadyOutputs() const {
  std::vector<OutputSurface*> ready;
  for (const auto& output : outputs_) {
    if (output->Ready()) ready.push_back(output.get());
  }
  return ready;
}

OutputSurface* WaylandDesktop::FindOutput(uint32_t globalName) const {
  for (const auto& output : outputs_) {
    if (output->GlobalName() == globalName) return output.get();
  }
  return nullptr;
}

// Zero when no output waits for a frame callback; with waits of 16 ms and 400 ms it is 400 ms.
std::chrono::steady_clock::duration WaylandDesktop::LongestWait() const {
  const auto now = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest{};
  for (const auto& output : outputs_) {
    if (const auto since = output->WaitingSince()) longest = std::max(longest, now - *since);
  }
  return longest;
}

// Sets EGL up on the first call and returns the kept display afterwards. The members are filled
// only at the very end, so after a failure the next call tries again from the start.
void* WaylandDesktop::EglDisplay(std::string* error) {
  if (eglDisplay_) return eglDisplay_;
  auto fail = [error](const char* what) -> void* {
    if (error) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", eglGetError());
      *error = std::string(what) + " failed on the Wayland connection (EGL error " + code + ")";
    }
    return nullptr;
  };
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_KHR, display_.get(), nullptr);
  if (display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplayEXT");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize");
  // An opaque configuration: the compositor never blends the wallpaper with what is below.
  const EGLint attributes[] = {EGL_SURFACE_TYPE,
                               EGL_WINDOW_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, configs, 64, &count) || count == 0) {
    eglTerminate(display);
    return fail("eglChooseConfig");
  }
  EGLConfig chosen = configs[0];
  // EGL takes the requested sizes as minimums, and alpha and depth were not asked about, so the
  // list may hold configurations that have them. The first one with neither is taken; if there is
  // none, the first of the list stays chosen.
  for (EGLint i = 0; i < count; ++i) {
    EGLint alpha = 0, depth = 0;
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
    if (alpha == 0 && depth == 0) {
      chosen = configs[i];
      break;
    }
  }
  eglDisplay_ = display;
  eglConfig_ = chosen;
  return eglDisplay_;
}

}  // namespace gd
