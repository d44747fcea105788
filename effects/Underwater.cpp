/*
 * Turns wavelength and picture shape into a frequency for each axis and passes it, with the
 * amplitude and a slowed clock, to the effect before RenderEffect is called.
 */
#include "effects/Underwater.h"

namespace gd {

DS_UnderwaterFX::DS_UnderwaterFX() : StoredWithClone(1.0f, 25, kEffect) {
  amplitude_.SetScaling(0.000125f, 0.0f);
  amplitude_.Set(50);
  wavelength_.SetScaling(0.002f, 0.001f);
  wavelength_.Set(50);
}

DS_UnderwaterFX::DS_UnderwaterFX(const DS_UnderwaterFX& other)
    : StoredWithClone(other), amplitude_(other.amplitude_), wavelength_(other.wavelength_) {}

void DS_UnderwaterFX::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  const auto w = static_cast<uint32_t>(layer.PictureWidth()),
             h = static_cast<uint32_t>(layer.PictureHeight());
  if (!effect || h == 0) return;
  // A 1920 by 1080 picture gives about k × 1.78 across and k down; the check above keeps a zero
  // height out of the division.
  const auto aspect = static_cast<float>(static_cast<double>(w) / h);
  const float k = 1 / wavelength_.Converted();
  const float frequency[2] = {k * aspect, k};
  effect->SetFloatArray("frequency", frequency, 2);
  effect->SetFloat("amplitude", amplitude_.Converted());
  effect->SetFloat("time", Time() * 0.08f);
  RenderEffect(layer);
}

}  // namespace gd
