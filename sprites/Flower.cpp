#include "sprites/Flower.h"

#include <cmath>


namespace gd {

GD_STORED_FIELDS(DS_FlowerConstructor);

void DS_FlowerConstructor::MoveSprite(Sprite& sprite) {
  // The velocity's y is 0 for a flower: every flower of the object sways in step.
  const float s = std::sin(Clock() + sprite.velocity.y);
  // tan(s × sway degrees), written as the cotangent of the complement.
  const float b = 1.0f / std::tan((180.0f - (s * sway_ + 90.0f)) * 2.0f * 3.1415927f / 360.0f);
  const D3DXVECTOR3 leaning(b, 1, 0);
  D3DXVec3TransformCoord(&sprite.up, &leaning, &Rotation());
  const float halfHeight = sprite.halfHeight;
  sprite.position.x = static_cast<float>(Placement().CentreX().Value()) - sprite.right.x * halfHeight * b;
  sprite.position.y = static_cast<float>(Placement().CentreY().Value()) - b * halfHeight * sprite.right.y;
}

}  // namespace gd
