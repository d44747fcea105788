/*
 * Places a single sprite and derives the rectangle that stands for it. InitSprite reads the
 * centre, size and angle, fills in the sprite and writes its bounding box into the placement's
 * edges. GetArea and HitTest read those edges as they stand, so after a change of centre, size or
 * angle they follow the sprite only once InitSprite has run again.
 */
#include "sprites/StaticObject.h"

#include <cmath>

#include "runtime/RenderContext.h"
#include "sprites/SpriteArrayObj.h"

namespace gd {

GD_STORED_FIELDS(DS_StatObjConstructor);

DS_StatObjConstructor::DS_StatObjConstructor() {
  placement_.CentreX().Store(Geometry().pictureWidth / 2);
  placement_.CentreY().Store(Geometry().pictureHeight / 2);
  // Gives Rotation() a defined value before the first InitSprite.
  D3DXMatrixIdentity(&rotation_);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject() {
  std::unique_ptr<DS_ABObj> object = DS_BaseSpriteProp::CreateObject();
  // The cast is unchecked: it relies on the base CreateObject returning a DS_SpriteArrayObj.
  static_cast<DS_SpriteArrayObj&>(*object).SetOutline(true);
  return object;
}

AreaRect DS_StatObjConstructor::GetArea() const {
  return {static_cast<float>(placement_.Left().Value()), static_cast<float>(placement_.Top().Value()),
          static_cast<float>(placement_.Right().Value()), static_cast<float>(placement_.Bottom().Value())};
}

bool DS_StatObjConstructor::HitTest(float x, float y) const {
  // Window pixels to back-buffer pixels, then from the fitted picture quad
  // (top-left corner 1, bottom-right corner 2) into picture pixels.
  const SceneGeometry& geometry = Geometry();
  const QuadCorner& topLeft = geometry.pictureQuad.corner[1];
  const QuadCorner& bottomRight = geometry.pictureQuad.corner[2];
  const float width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;
  // An empty picture quad would mean dividing by zero below, so nothing is hit.
  if (width == 0 || height == 0) return false;
  // Multiplying before dividing keeps whole-pixel points whole.
  const float px = (x * geometry.scaleX - topLeft.x) * static_cast<float>(geometry.pictureWidth) / width;
  // With a scale of 1, a quad from 100 to 900 and a picture 1600 wide, x = 300 gives (300 - 100) *
  // 1600 / 800 = 400.
  const float py = (y * geometry.scaleY - topLeft.y) * static_cast<float>(geometry.pictureHeight) / height;
  return static_cast<float>(placement_.Left().Value()) <= px && px <= static_cast<float>(placement_.Right().Value()) &&
         static_cast<float>(placement_.Top().Value()) <= py && py <= static_cast<float>(placement_.Bottom().Value());
}

void DS_StatObjConstructor::InitSprite(Sprite& sprite) {
  sprite.position.x = static_cast<float>(placement_.CentreX().Value());
  sprite.position.y = static_cast<float>(placement_.CentreY().Value());
  // The bounding box below reads the half sizes, so sizing comes before it.
  SizeSprite(static_cast<float>(Size().Value()), sprite);
  ColourSprite(*this, sprite);

  // The angle is unsigned, so it becomes a float before it is negated. At 90 degrees, right turns
  // to about (0, -1) and up to about (1, 0).
  D3DXMatrixRotationZ(&rotation_, -static_cast<float>(angle_.Value()) * 3.1415927f / 180.0f);
  const D3DXVECTOR3 right(1, 0, 0), up(0, 1, 0);
  D3DXVec3TransformCoord(&sprite.right, &right, &rotation_);
  D3DXVec3TransformCoord(&sprite.up, &up, &rotation_);

  // The bounding box of the turned quad.
  const float acrossX = std::fabs(sprite.right.x * sprite.halfWidth) + std::fabs(sprite.up.x * sprite.halfHeight);
  // At 90 degrees, half sizes of 30 by 10 give about 10 across x and 30 across y.
  const float acrossY = std::fabs(sprite.up.y * sprite.halfHeight) + std::fabs(sprite.right.y * sprite.halfWidth);
  // The casts drop the fraction: 89.4 becomes 89 and 110.6 becomes 110.
  placement_.Left().Set(static_cast<int32_t>(sprite.position.x - acrossX));
  placement_.Right().Set(static_cast<int32_t>(sprite.position.x + acrossX));
  placement_.Top().Set(static_cast<int32_t>(sprite.position.y - acrossY));
  placement_.Bottom().Set(static_cast<int32_t>(sprite.position.y + acrossY));
}

}  // namespace gd
