#include "sprites/Lightning.h"

#include "runtime/RenderContext.h"

namespace gd {

DS_LightingConstructor::DS_LightingConstructor() {
  Blend().Set(1);
  SetAreaFlag(true);
}

GD_STORED_FIELDS(DS_LightingConstructor);

void DS_LightingConstructor::InitSprite(Sprite& sprite) {
  SizeSprite(static_cast<float>(Size().Value()), sprite);
  // The whole bolt inside the area (when it fits).
  sprite.position.x = RandomRange(AreaLeft() + sprite.halfWidth, AreaRight() - sprite.halfWidth);
  sprite.position.y = RandomRange(AreaTop() + sprite.halfHeight, AreaBottom() - sprite.halfHeight);
  sprite.position.z = 0;
  // Slanted by up to 22.5 degrees either way, and mirrored half the time.
  D3DXMATRIX slant;
  D3DXMatrixRotationZ(&slant, RandomRange(-0.3926991f, 0.3926991f));
  const float side = (Rand() & 1) != 0 ? -1.0f : 1.0f;
  const D3DXVECTOR3 right{side, 0, 0}, up{0, 1, 0};
  D3DXVec3TransformCoord(&sprite.right, &right, &slant);
  D3DXVec3TransformCoord(&sprite.up, &up, &slant);
  sprite.phase = 0;
}

void DS_LightingConstructor::MoveSprite(Sprite& sprite) {
  if (sprite.phase != 0) {
    // A bolt is showing: it fades, and may flicker back to full brightness.
    sprite.phase = sprite.phase - Step() * kFadeRate;
    if (SpriteTimer(sprite, Clock(), kFlickerPeriod) && (Rand() & 1) != 0) sprite.phase = 1;
  } else if (SpriteTimer(sprite, Clock(), kStrikePeriod) && (Rand() & 1) != 0) {
    // Dark: a new bolt somewhere else.
    InitSprite(sprite);
    sprite.phase = 1;
  }
  if (sprite.phase < 0) {
    // The dark pause is timed from the moment the bolt went out.
    sprite.phase = 0;
    sprite.lastEvent = Clock();
  }
  ColourSprite(*this, sprite);
}

}  // namespace gd
