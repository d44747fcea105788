#pragma once
// The wallpaper's connection to a Wayland compositor: the globals it binds
// (each at the lower of the advertised version and ours), one layer surface
// per output, outputs followed as they come and go, and the EGL display the
// surfaces are drawn through. Nothing runs by itself: the owner watches Fd()
// and calls Dispatch() when it is readable, and once after drawing.
//
// The outputs make one window for the renderer: each output's buffer has a
// place in it. Without spanning the places sit side by side (each output
// shows a whole scene of its own); spanning, they follow the outputs'
// logical layout (xdg-output), so one scene runs across them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/OutputSurface.h"
#include "platform/wayland/SeatPointer.h"
#include "platform/wayland/ToplevelWatcher.h"
#include "platform/wayland/WaylandHandle.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

namespace gd {

enum class WaylandLayer { Background, Bottom };

// An output's buffer in the window the outputs make together, in pixels (y down).
struct OutputPlace {
  int id = 0;  // the output's global name
  int x = 0, y = 0, width = 0, height = 0;
};

// The pointer on an output's surface, at (x, y) in the window's pixels;
// the button and time as in SeatPointerEvent.
struct DesktopPointerEvent {
  SeatPointerEvent::Kind kind = SeatPointerEvent::Move;
  int x = 0, y = 0;
  unsigned button = 0;
  uint32_t time = 0;
};

void DisconnectDisplay(wl_display* display);
void DestroyRegistry(wl_registry* registry);
void DestroyCompositor(wl_compositor* compositor);
void DestroyLayerShell(zwlr_layer_shell_v1* shell);
void DestroyXdgOutputManager(zxdg_output_manager_v1* manager);
void DestroyViewporter(wp_viewporter* viewporter);
void DestroyFractionalScaleManager(wp_fractional_scale_manager_v1* manager);
void DestroyShm(wl_shm* shm);

class WaylandDesktop {
 public:
  // Connects to `displayName` (null: WAYLAND_DISPLAY) and makes the
  // surfaces. Null, with the reason in `error`, when there is no compositor
  // or it offers no layer shell.
  static std::unique_ptr<WaylandDesktop> Connect(const char* displayName, WaylandLayer layer, std::string* error);
  // Whether the compositor at `displayName` offers the layer shell; false,
  // with the reason in `why`, when it does not or cannot be reached.
  static bool OffersLayerShell(const char* displayName, std::string* why);
  ~WaylandDesktop();
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  int Fd() const;
  // Reads and handles what the compositor sent without waiting, makes again
  // the surfaces it closed, and sends what is queued. False when the
  // connection is gone.
  bool Dispatch();

  // Called after outputs came or went, or a surface got a new size.
  void OnOutputsChanged(std::function<void()> changed) { outputsChanged_ = std::move(changed); }
  // Called when the compositor took a frame (a frame callback came); with
  // true when that output missed a frame the others showed meanwhile.
  void OnFrameDone(std::function<void(bool missed)> done) { frameDone_ = std::move(done); }

  // Called when other clients' windows changed how they cover the outputs.
  void OnCoversChanged(std::function<void()> changed) { coversChanged_ = std::move(changed); }
  // Whether the compositor tells of other clients' windows (foreign toplevels).
  bool WatchesToplevels() const { return toplevels_ != nullptr; }
  // How every output is covered, in global-name order.
  std::vector<OutputCover> Covers() const;

  // Whether the surfaces take the pointer (for the desktop icons drawn on
  // them) or let it through to what is below; the pointer's motion and
  // buttons on them go to the handler set with OnPointer.
  void SetTakesPointer(bool takes);
  bool TakesPointer() const { return takesPointer_; }
  void OnPointer(std::function<void(const DesktopPointerEvent&)> handler) { pointerHandler_ = std::move(handler); }

  // Shows the surfaces, or takes them all away (the outputs stay followed).
  void SetShown(bool shown);
  void SetSpan(bool span);

  // The drawable outputs' places, in global-name order, and the size of
  // the window they make (0 × 0 when none is drawable).
  std::vector<OutputPlace> Places() const;
  std::pair<int, int> WindowSize() const;
  // The outputs whose last frame was taken (they take the next one now).
  std::vector<OutputSurface*> ReadyOutputs() const;
  // Notes on the drawable outputs that are not ready that they miss the frame shown now.
  void MarkMissedFrames();
  OutputSurface* FindOutput(uint32_t globalName) const;
  // How long the oldest frame not yet taken has waited; zero when every
  // drawable output is ready (or none is drawable).
  std::chrono::steady_clock::duration LongestWait() const;
  size_t OutputCount() const { return outputs_.size(); }

  // The EGL display on the connection (initialised at the first call) and
  // the configuration every surface and the context share; null when EGL
  // cannot serve the connection.
  void* EglDisplay(std::string* error);
  void* EglConfig() const { return eglConfig_; }

  // For the output surfaces.
  wl_compositor* Compositor() const { return compositor_.get(); }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_.get(); }
  zxdg_output_manager_v1* XdgOutputManager() const { return xdgOutputManager_.get(); }
  wp_viewporter* Viewporter() const { return viewporter_.get(); }
  wp_fractional_scale_manager_v1* FractionalScaleManager() const { return fractionalScaleManager_.get(); }
  WaylandLayer Layer() const { return layer_; }
  void SurfaceChanged();
  void FrameTaken(bool missed);

 private:
  WaylandDesktop(WaylandLayer layer) : layer_(layer) {}
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
  void AddOutput(uint32_t name, uint32_t version);
  // The pointer of the seat the registry named, when there is one.
  void BindSeat();
  // The seat's pointer event in the window's pixels, for the handler.
  void TranslatePointer(const SeatPointerEvent& event);
  bool Roundtrip();

  WaylandLayer layer_;
  bool shown_ = true;
  bool span_ = false;
  bool takesPointer_ = false;
  bool bound_ = false;  // the first globals are known
  uint32_t seatName_ = 0, seatVersion_ = 0;
  // Declared in the order they are made; they go in the reverse order.
  WaylandHandle<wl_display, DisconnectDisplay> display_;
  WaylandHandle<wl_registry, DestroyRegistry> registry_;
  WaylandHandle<wl_compositor, DestroyCompositor> compositor_;
  WaylandHandle<zwlr_layer_shell_v1, DestroyLayerShell> layerShell_;
  WaylandHandle<zxdg_output_manager_v1, DestroyXdgOutputManager> xdgOutputManager_;
  WaylandHandle<wp_viewporter, DestroyViewporter> viewporter_;
  WaylandHandle<wp_fractional_scale_manager_v1, DestroyFractionalScaleManager> fractionalScaleManager_;
  WaylandHandle<wl_shm, DestroyShm> shm_;
  std::unique_ptr<SeatPointer> pointer_;  // the first seat's
  void* eglDisplay_ = nullptr;  // EGLDisplay, terminated after the outputs' surfaces
  void* eglConfig_ = nullptr;
  std::vector<std::unique_ptr<OutputSurface>> outputs_;  // in global-name order
  std::unique_ptr<ToplevelWatcher> toplevels_;
  bool changed_ = false;
  std::function<void()> outputsChanged_;
  std::function<void(bool missed)> frameDone_;
  std::function<void()> coversChanged_;
  std::function<void(const DesktopPointerEvent&)> pointerHandler_;
};

}  // namespace gd
