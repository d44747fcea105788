/*
 * Turns the area's centre into a texture offset, sets it on the effect and lets the shared
 * RenderEffect draw.
 */
#include "effects/BackgroundCopy.h"

namespace gd {

DS_BackgroundCopy::DS_BackgroundCopy() : StoredWithClone(1.0f, 0, kEffect) {}

DS_BackgroundCopy::DS_BackgroundCopy(const DS_BackgroundCopy& other)
    : StoredWithClone(other), area_(other.area_), shiftY_(other.shiftY_), shiftX_(other.shiftX_) {}

void DS_BackgroundCopy::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  const auto w = static_cast<uint32_t>(layer.PictureWidth()),
             h = static_cast<uint32_t>(layer.PictureHeight());
  // Also keeps the divisions below from dividing by zero.
  if (!effect || w == 0 || h == 0) return;
  float ox = static_cast<float>(static_cast<double>(area_.CentreX().Value()) / w);
  float oy = static_cast<float>(static_cast<double>(area_.CentreY().Value()) / h);
  // One whole picture is 1.0 in texture coordinates: a centre at 480 of 1920 gives 0.25, or 1.25
  // when shifted.
  if (shiftY_.Value() != 0) oy += 1.0f;
  if (shiftX_.Value() != 0) ox += 1.0f;
  const float offset[2] = {ox, oy};
  effect->SetFloatArray("offset", offset, 2);
  RenderEffect(layer);
}

}  // namespace gd
