#include "sprites/Fog.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {

DS_FogConstructor::DS_FogConstructor() {
  PhaseMin() = 0.2f;
  PhaseMax() = 1.0f;
  Transparency().Set(50);
}

GD_STORED_FIELDS(DS_FogConstructor);

void DS_FogConstructor::InitSprite(Sprite& sprite) {
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = RandomRange(AreaTop(), AreaBottom());
  sprite.position.z = 0;
  sprite.velocity.x = RandomRange(-driftX_, driftX_);
  sprite.velocity.y = RandomRange(-driftY_, driftY_);
  sprite.phase = RandomRange(0, 1);
  // The puff's own small turn, applied to its axes once per update.
  D3DXMatrixRotationZ(&sprite.transform, RandomRange(-0.004f, 0.004f));
}

void DS_FogConstructor::MoveSprite(Sprite& sprite) {
  IntegrateSprite(sprite, Step());
  TwinkleSprite(sprite, *this, false);
  // Only the centre is kept inside the area; the picture may reach beyond it.
  if (AreaBottom() < sprite.position.y) sprite.velocity.y = -std::fabs(sprite.velocity.y);
  if (AreaTop() > sprite.position.y) sprite.velocity.y = std::fabs(sprite.velocity.y);
  if (AreaLeft() > sprite.position.x) sprite.velocity.x = std::fabs(sprite.velocity.x);
  if (AreaRight() < sprite.position.x) sprite.velocity.x = -std::fabs(sprite.velocity.x);
  // The turn does not depend on the step: a puff turns by its angle every frame.
  const D3DXVECTOR3 right = sprite.right, up = sprite.up;
  D3DXVec3TransformCoord(&sprite.right, &right, &sprite.transform);
  D3DXVec3TransformCoord(&sprite.up, &up, &sprite.transform);
  ColourSprite(*this, sprite);
}

}  // namespace gd
