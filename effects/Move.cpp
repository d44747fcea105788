/*
 * Keeps a direction vector in step with an angle and moves the image along it. Advance turns the
 * clock into an offset, which Render only passes on, so the offset stays as it was until the next
 * Advance.
 */
#include "effects/Move.h"

#include <cmath>

#include "effects/Noise.h"
#include "effects/Waves.h"

namespace gd {

DS_DirectionBased::DS_DirectionBased(float speedScale, uint32_t speedRaw, int64_t effectResource)
    : DS_FX_Constructor(speedScale, speedRaw, effectResource) {
  Bind();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), amplitude_(other.amplitude_), angle_(other.angle_) {
  // The copy binds its own angle, as controls_ is not taken from the source; this also recomputes
  // direction_, which is not copied either.
  Bind();
}

void DS_DirectionBased::Bind() {
  controls_.BindNotify(angle_, &DS_DirectionBased::UpdateDirection);
  UpdateDirection();
}

void DS_DirectionBased::UpdateDirection() {
  // The subtraction is unsigned and wraps for angles above 360; the signed cast brings back the
  // intended value, so 450 gives -90.
  const auto degrees = static_cast<float>(static_cast<int32_t>(360u - angle_.Value()));
  direction_ = TurnedVector(degrees, D3DXVECTOR4(1, 0, 0, 0));
}

DS_MoveFX::DS_MoveFX() : StoredWithClone(0.02f, 50, kEffect) {
  Amplitude().SetScaling(0.0002f, 0.0f);
  Amplitude().Set(50);
}

DS_MoveFX::DS_MoveFX(const DS_MoveFX& other)
    : StoredWithClone(other), mode_(other.mode_), moveVector_(other.moveVector_) {}

void DS_MoveFX::Advance(float time) {
  // The base moves the clock first, so that Time() below is already the new position.
  DS_DirectionBased::Advance(time);
  const double t = Time();
  const double a = Amplitude().Converted();
  const double b = mode_.Value() == 1 ? a * static_cast<float>(FractalNoise(1, t * 50, 75, 0.5))
                                      : a * std::sin(t);
  moveVector_ = {static_cast<float>(Direction().x * b), static_cast<float>(Direction().y * b)};
}

void DS_MoveFX::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  effect->SetFloatArray("Direction", moveVector_.data(), 2);
  RenderEffect(layer);
}

}  // namespace gd
