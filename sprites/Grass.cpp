#include "sprites/Grass.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_GrassConstructor);

void DS_GrassConstructor::InitSprite(Sprite& sprite) {
  // The size came with the record; the blade stands on the bottom edge.
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = AreaBottom() - sprite.halfHeight;
  sprite.random = sprite.position.x;                    // the foot
  sprite.velocity.y = RandomUnit(1.5707964f);           // phase offset in [0, π/2]
  sprite.right = D3DXVECTOR3(RandomSign(), 0, 0);       // half of the blades mirrored
}

void DS_GrassConstructor::MoveSprite(Sprite& sprite) {
  // The wave travels one period per picture width; without a picture (width
  // 0) the blades still sway, all in step, instead of turning into NaNs.
  const float width = static_cast<float>(Geometry().pictureWidth);
  const float along = width > 0 ? sprite.position.x / width * 2.0f * 3.1415927f : 0.0f;
  const float wave = Clock() + sprite.velocity.y + along;
  const float s = std::sin(wave);
  // tan(s × sway degrees), written as the cotangent of the complement.
  const float b = 1.0f / std::tan((180.0f - (s * sway_ + 90.0f)) * 2.0f * 3.1415927f / 360.0f);
  sprite.up = D3DXVECTOR3(b, 1, 0);
  sprite.position.x = sprite.random - sprite.halfHeight * b;
}

}  // namespace gd
