/*
 * Follows one seat's pointer over the wallpaper's surfaces and hands its motion and buttons to a
 * single handler. The capabilities event makes or drops the wl_pointer, whose enter event then
 * sets the focused surface and position that later motion and button events rely on. Each enter
 * also puts the arrow cursor up again, with a theme that is loaded once and kept. Without a
 * focused surface nothing is handed on.
 */
#include "platform/wayland/SeatPointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

namespace gd {

void ReleaseSeat(wl_seat* seat) {
  // Release tells the compositor; seats bound below version 5 can only be forgotten.
  if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat);
  } else {
    wl_seat_destroy(seat);
  }
}
void ReleasePointer(wl_pointer* pointer) {
  if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer);
  } else {
    wl_pointer_destroy(pointer);
  }
}
void DestroyCursorTheme(wl_cursor_theme* theme) {
  wl_cursor_theme_destroy(theme);
}

namespace {

// The cursor theme's size in pixels when the session names none.
constexpr int kCursorSize = 24;

// X's numbers of the buttons the desktop icons know.
unsigned XButton(uint32_t code) {
  switch (code) {
    case BTN_LEFT:
      return 1;
    case BTN_MIDDLE:
      return 2;
    case BTN_RIGHT:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

// The listeners of the seat's objects, in the order of each interface's events.
struct SeatListeners {
  // Entries are matched to events by position alone, so even events that are ignored need their
  // empty function here.
  static constexpr wl_seat_listener kSeat = {&SeatPointer::OnCapabilities, &SeatPointer::OnName};
  static constexpr wl_pointer_listener kPointer = {
      &SeatPointer::OnEnter,        &SeatPointer::OnLeave,       &SeatPointer::OnMotion,     &SeatPointer::OnButton,
      &SeatPointer::OnAxis,         &SeatPointer::OnFrame,       &SeatPointer::OnAxisSource, &SeatPointer::OnAxisStop,
      &SeatPointer::OnAxisDiscrete, &SeatPointer::OnAxisValue120};
};

SeatPointer::SeatPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Handler handler)
    : handler_(std::move(handler)), shm_(shm), seat_(seat) {
  // Without shared memory there is no cursor surface, and that null handle is what makes ShowArrow
  // return early.
  if (shm_) cursorSurface_.reset(wl_compositor_create_surface(compositor));
  wl_seat_add_listener(seat, &SeatListeners::kSeat, this);
}

SeatPointer::~SeatPointer() = default;

// May run many times in the seat's life. A pointer is made only when there is none yet, so a
// repeated event that still has the pointer bit changes nothing.
void SeatPointer::OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* self = static_cast<SeatPointer*>(data);
  const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (hasPointer && !self->pointer_) {
    self->pointer_.reset(wl_seat_get_pointer(seat));
    wl_pointer_add_listener(self->pointer_.get(), &SeatListeners::kPointer, self);
  } else if (!hasPointer && self->pointer_) {
    self->pointer_.reset();
    // A released pointer sends no leave event any more, so the focus has to be cleared by hand.
    self->focus_ = nullptr;
  }
}

void SeatPointer::OnEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x, int32_t y) {
  auto* self = static_cast<SeatPointer*>(data);
  self->focus_ = surface;
  // Wayland's fixed-point numbers carry 8 fractional bits: a raw 2688 becomes 10.5. The position
  // is kept because button events bring none of their own.
  self->x_ = wl_fixed_to_double(x), self->y_ = wl_fixed_to_double(y);
  self->ShowArrow(serial);
  // An enter is handed on as a Move so that the handler knows the position before any motion; the
  // event has no time of its own, hence 0.
  self->handler_({SeatPointerEvent::Move, surface, self->x_, self->y_, 0, 0});
}

void SeatPointer::OnLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  static_cast<SeatPointer*>(data)->focus_ = nullptr;
}

void SeatPointer::OnMotion(void* data, wl_pointer*, uint32_t time, int32_t x, int32_t y) {
  auto* self = static_cast<SeatPointer*>(data);
  self->x_ = wl_fixed_to_double(x), self->y_ = wl_fixed_to_double(y);
  if (self->focus_) self->handler_({SeatPointerEvent::Move, self->focus_, self->x_, self->y_, 0, time});
}

void SeatPointer::OnButton(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
  auto* self = static_cast<SeatPointer*>(data);
  // A button that arrives after the leave has no surface to belong to and is dropped.
  if (!self->focus_) return;
  const auto kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? SeatPointerEvent::Press : SeatPointerEvent::Release;
  // Buttons other than left, middle and right are still handed on, as number 0.
  self->handler_({kind, self->focus_, self->x_, self->y_, XButton(button), time});
}

// Needs the serial of the enter event, because the compositor accepts a cursor only with that.
// Each missing piece (theme, arrow, image or buffer) ends the attempt quietly and leaves the
// cursor as it is.
void SeatPointer::ShowArrow(uint32_t serial) {
  if (!cursorSurface_ || !pointer_) return;
  // Loaded when first needed: a desktop whose icons nobody turns on never reads the theme.
  if (!cursorTheme_) cursorTheme_.reset(wl_cursor_theme_load(nullptr, kCursorSize, shm_));
  wl_cursor* arrow = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_.get(), "left_ptr") : nullptr;
  if (!arrow || arrow->image_count == 0) return;
  wl_cursor_image* image = arrow->images[0];
  // The buffer belongs to the cursor theme and must not be destroyed here; the theme therefore has
  // to stay loaded while the cursor shows.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  wl_surface_attach(cursorSurface_.get(), buffer, 0, 0);
  wl_surface_damage(cursorSurface_.get(), 0, 0, static_cast<int32_t>(image->width),
                    static_cast<int32_t>(image->height));
  // The attached buffer and its damage take effect only with this commit.
  wl_surface_commit(cursorSurface_.get());
  wl_pointer_set_cursor(pointer_.get(), serial, cursorSurface_.get(), static_cast<int32_t>(image->hotspot_x),
                        static_cast<int32_t>(image->hotspot_y));
}

}  // namespace gd
