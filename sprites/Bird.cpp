/*
 * Runs the fish step first, then raises slow speeds for the next one.
 */
#include "sprites/Bird.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_BirdConstructor);

void DS_BirdConstructor::MoveSprite(Sprite& sprite) {
  DS_FishConstructor::MoveSprite(sprite);
  const float brisk = 0.7f;
  if (std::fabs(sprite.velocity.y) < brisk * SpeedY()) {
    // With speed y 50, -21 becomes 35 - 9 = 26, now downward.
    sprite.velocity.y = brisk * SpeedY() + sprite.velocity.y * 0.3f / brisk;
  }
  if (std::fabs(sprite.velocity.x) < brisk * SpeedX()) {
    // Keeps the sign, which the half width's mirroring follows.
    sprite.velocity.x = std::copysign(RandomRange(brisk * SpeedX(), SpeedX()), sprite.velocity.x);
  }
}

}  // namespace gd
