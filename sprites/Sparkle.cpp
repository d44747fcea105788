#include "sprites/Sparkle.h"

#include "runtime/RenderContext.h"

namespace gd {

DS_SparkleConstructor::DS_SparkleConstructor() {
  SetAreaFlag(true);
}

GD_STORED_FIELDS(DS_SparkleConstructor);

void DS_SparkleConstructor::InitSprite(Sprite& sprite) {
  // Each random draw in its own statement: the order of the draws is fixed.
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = RandomRange(AreaTop(), AreaBottom());
  sprite.position.z = 0;
  sprite.velocity.x = RandomRange(-25, 25);
  sprite.velocity.y = RandomRange(-25, 25);
  sprite.random = 0;
  sprite.drift = {0, 0, 0};
  sprite.phase = RandomRange(0, 1);
}

void DS_SparkleConstructor::MoveSprite(Sprite& sprite) {
  IntegrateSprite(sprite, Step());
  TwinkleSprite(sprite, *this, true);
  ColourSprite(*this, sprite);
  // The size pulses with the phase: a square of side a at phase 0, 2a at
  // phase 1. The picture's aspect is not used.
  const float a = sprite.scale * static_cast<float>(Size().Value()) * 0.5f;
  sprite.halfWidth = a * 0.5f + a * 0.5f * sprite.phase;
  sprite.halfHeight = a * 0.5f + sprite.phase * (sprite.halfWidth * 0.5f);
}

}  // namespace gd
