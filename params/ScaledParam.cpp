/*
 * Moves a position by speed times capped elapsed time.
 */
#include "params/ScaledParam.h"

namespace gd {

void MediaSpeedParam::Advance(float time) {
  if (lastTime_ > time) lastTime_ = time;
  const float elapsed = time - lastTime_;
  // After a 1 s gap at speed 3, step_ becomes 0.2, then 0.6.
  step_ = elapsed > kMaxElapsed ? kMaxElapsed : elapsed;
  step_ = Converted() * step_;
  position_ += step_;
  lastTime_ = time;
}

}  // namespace gd
