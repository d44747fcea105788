#pragma once
// The pointer of a Wayland seat: the seat bound from the registry, its
// wl_pointer while the seat has one (pointers come and go with the seat's
// capabilities), the arrow cursor shown over our surfaces, and the pointer's
// motion and buttons on them, handed on with the surface they happened on.
// Only surfaces whose input region takes the pointer receive any.

#include <cstdint>
#include <functional>

#include "platform/wayland/OutputSurface.h"
#include "platform/wayland/WaylandHandle.h"

struct wl_compositor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;

namespace gd {

void ReleaseSeat(wl_seat* seat);
void ReleasePointer(wl_pointer* pointer);
void DestroyCursorTheme(wl_cursor_theme* theme);

// The pointer on one of our surfaces: (x, y) in the surface's logical
// coordinates; for a press or a release X's button number (1 left, 2
// middle, 3 right; 0 any other) and the compositor's time in milliseconds.
struct SeatPointerEvent {
  enum Kind { Move, Press, Release };
  Kind kind = Move;
  wl_surface* surface = nullptr;
  double x = 0, y = 0;
  unsigned button = 0;
  uint32_t time = 0;
};

class SeatPointer {
 public:
  using Handler = std::function<void(const SeatPointerEvent&)>;
  // Takes the bound seat; the cursor is drawn from `shm` (none: the
  // compositor keeps the cursor it shows).
  SeatPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Handler handler);
  ~SeatPointer();
  SeatPointer(const SeatPointer&) = delete;
  SeatPointer& operator=(const SeatPointer&) = delete;

 private:
  friend struct SeatListeners;
  static void OnCapabilities(void* data, wl_seat*, uint32_t capabilities);
  static void OnName(void*, wl_seat*, const char*) {}
  static void OnEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x, int32_t y);
  static void OnLeave(void* data, wl_pointer*, uint32_t, wl_surface*);
  static void OnMotion(void* data, wl_pointer*, uint32_t time, int32_t x, int32_t y);
  static void OnButton(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state);
  static void OnAxis(void*, wl_pointer*, uint32_t, uint32_t, int32_t) {}
  static void OnFrame(void*, wl_pointer*) {}
  static void OnAxisSource(void*, wl_pointer*, uint32_t) {}
  static void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void OnAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
  static void OnAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
  void ShowArrow(uint32_t serial);

  Handler handler_;
  wl_shm* shm_;
  // Declared in the order they are made; they go in the reverse order.
  WaylandHandle<wl_seat, ReleaseSeat> seat_;
  WaylandHandle<wl_pointer, ReleasePointer> pointer_;
  WaylandHandle<wl_cursor_theme, DestroyCursorTheme> cursorTheme_;
  WaylandHandle<wl_surface, DestroySurfaceObject> cursorSurface_;
  wl_surface* focus_ = nullptr;  // the surface the pointer is on
  double x_ = 0, y_ = 0;         // where on it
};

}  // namespace gd
