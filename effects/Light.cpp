/*
 * Derives a brightness multiplier from the effect clock, the mode and the intensity, and sets it
 * on the effect before the shared drawing.
 */
#include "effects/Light.h"

#include <cmath>

#include "effects/Noise.h"

namespace gd {

DS_LightFX::DS_LightFX() : StoredWithClone(1.0f, 40, kEffect) {
  intensity_.SetScaling(0.01f, 0.0f);
  intensity_.Set(40);
}

DS_LightFX::DS_LightFX(const DS_LightFX& other)
    : StoredWithClone(other), intensity_(other.intensity_), mode_(other.mode_) {}

float DS_LightFX::Multiplier() const {
  const float t = Time();
  double level = 0;
  if (mode_.Value() >= 2) {
    level = (static_cast<float>(FractalNoise(2, t * 10.0, 75, 0.5)) + 1) * 0.5;
  } else {
    // Moves the sine from -1..1 to 0..1; a full cycle takes 10π, about 31.4, on the clock. Mode 1
    // is on only while the sine is positive.
    level = (std::sin(static_cast<float>(t * 0.2)) + 1) * 0.5;
    if (mode_.Value() == 1) level = level > 0.5 ? 1 : 0;
  }
  return static_cast<float>(intensity_.Converted() * level);
}

void DS_LightFX::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  effect->SetFloat("multiplier", Multiplier());
  RenderEffect(layer);
}

}  // namespace gd
