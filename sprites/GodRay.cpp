#include "sprites/GodRay.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_GodRayConstructor);

void DS_GodRayConstructor::ShapeRay(Sprite& sprite) const {
  sprite.halfWidth = static_cast<float>(Size().Value()) * 0.5f;
  sprite.halfHeight = static_cast<float>(Geometry().pictureHeight) * 0.5f;
  // The up axis leans by 1 / tan(phi): none at phi 90, more the further
  // phi is from it. Tilts near 0 and 180 give phi near 180, a near-zero
  // tangent and a ray smeared almost flat; that is how stored scenes look.
  const uint32_t tilt = tilt_.Value();
  const float phi =
      tilt > 179 ? 360.0f - static_cast<float>(tilt) : 180.0f - static_cast<float>(tilt);
  const float radians = phi * (3.1415927f / 180.0f);
  sprite.up = {1.0f / std::tan(radians), 1.0f, 0.0f};
  sprite.right = {1.0f, 0.0f, 0.0f};
}

void DS_GodRayConstructor::InitSprite(Sprite& sprite) {
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = (AreaBottom() - AreaTop()) * 0.5f;
  sprite.position.z = 0;
  sprite.velocity.x = RandomRange(-10, 10);
  sprite.velocity.y = 0;
  sprite.random = 0;
  sprite.drift = {0, 0, 0};
  ShapeRay(sprite);
  sprite.phase = RandomRange(0, 1);
}

void DS_GodRayConstructor::MoveSprite(Sprite& sprite) {
  // Four times a clock second, a ray may take a new sideways speed.
  if (Clock() - sprite.lastEvent > 0.25f) {
    sprite.lastEvent = Clock();
    if ((Rand() & 1) != 0) {
      sprite.velocity.x = RandomRange(-10, 10);
      sprite.velocity.y = 0;
      sprite.random = 0;
    }
  }
  IntegrateSprite(sprite, Step());
  TwinkleSprite(sprite, *this, true);
  ColourSprite(*this, sprite);
}

}  // namespace gd
