/*
 * Turns play time into a zoom and pan offset for the render context. Update advances the speed
 * parameter's clock, picks a new move when the current one is over and eases between its ends.
 * ResetMotion zeroes the move, so panning starts again from the centre.
 */
#include "runtime/Camera.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

DSM_Camera::DSM_Camera() {
  zoom_.SetScaling(0.01f, 0.0f);
  zoom_.Set(120);  // zoom 1.2 while panning
  speed_.SetScaling(0.02f, 0.0f);
  speed_.Set(50);  // the camera clock runs at real time
}

DSM_Camera::DSM_Camera(const DSM_Camera& other)
    : enabled_(other.enabled_), zoom_(other.zoom_), speed_(other.speed_), motion_(other.motion_), move_(other.move_) {}

void DSM_Camera::ResetMotion() {
  motion_.Set(1);
  move_ = Move{};
}

void DSM_Camera::Update(float t) {
  speed_.Advance(t);
  if (speed_.Position() >= kClockStep) {
    // At clock 1030 with a move from 1026 to 1032, all three drop by 1024, to 6, 2 and 8.
    const float shift = kClockStep * std::floor(speed_.Position() / kClockStep);
    speed_.RebasePosition(shift);
    move_.t0 -= shift;
    move_.t1 -= shift;
  }
  const float clock = speed_.Position();
  if (enabled_.Value() == 0 || motion_.Value() != 1) {
    Context().SetCameraView(1, 0, 0);
    return;
  }
  if (clock >= move_.t1) {
    move_.t0 = clock;
    move_.x0 = move_.x1;
    move_.y0 = move_.y1;
    if (Rand() % 2 == 0) {
      // Both ends are now equal, so the pan holds still; the half unit keeps the divisor below
      // from being zero.
      move_.t1 = move_.t0 + 0.5f;  // a pause where it is
    } else {
      move_.x1 = RandomRange(-1, 1);
      move_.y1 = RandomRange(-1, 1);
      move_.t1 = RandomRange(5, 7) + move_.t0;
    }
  }
  // Cosine ease from 0 to 1 over the move.
  const float d = (1 - std::cos((clock - move_.t0) * 3.1415927f / (move_.t1 - move_.t0))) * 0.5f;
  Context().SetCameraView(zoom_.Converted(), move_.x0 + (move_.x1 - move_.x0) * d,
                          move_.y0 + (move_.y1 - move_.y0) * d);
}

}  // namespace gd
