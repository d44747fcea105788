#include "sprites/Fish.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_FishConstructor);

void DS_FishConstructor::InitSprite(Sprite& sprite) {
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = RandomRange(AreaTop(), AreaBottom());
  sprite.position.z = 0;
  sprite.velocity.x = RandomRange(-speedX_, speedX_);
  sprite.velocity.y = RandomRange(-speedY_, speedY_);
  sprite.random = 0;
  sprite.drift = {0, 0, 0};
  SizeSprite(static_cast<float>(Size().Value()), sprite);
  ColourSprite(*this, sprite);
  // Facing left: the picture is drawn mirrored.
  if (sprite.velocity.x < 0) sprite.halfWidth = -sprite.halfWidth;
}

void DS_FishConstructor::MoveSprite(Sprite& sprite) {
  IntegrateSprite(sprite, Step());
  // Out of the area sideways: turn back, facing the new way.
  const float reach = std::fabs(sprite.halfWidth);
  if (AreaLeft() > sprite.position.x + reach) {
    sprite.velocity.x = std::fabs(sprite.velocity.x);
    sprite.halfWidth = reach;
  } else if (AreaRight() < sprite.position.x - reach) {
    sprite.velocity.x = -std::fabs(sprite.velocity.x);
    sprite.halfWidth = -reach;
  }
  // Touching the top or bottom: bounce.
  if (AreaTop() > sprite.position.y - sprite.halfHeight) {
    sprite.velocity.y = std::fabs(sprite.velocity.y);
  } else if (AreaBottom() < sprite.position.y + sprite.halfHeight) {
    sprite.velocity.y = -std::fabs(sprite.velocity.y);
  }
  // A new speed, same direction, about every other second of play time.
  if (SpriteTimer(sprite, LastTime(), 1.0f) && (Rand() & 1) != 0) {
    sprite.velocity.x = std::copysign(RandomRange(-speedX_, speedX_), sprite.velocity.x);
    sprite.velocity.y = RandomRange(-speedY_, speedY_);
    sprite.random = 0;
  }
}

}  // namespace gd
