/*
 * Derives two unit vectors from the angle, the way the waves run and the way they displace the
 * picture, and feeds them to the shader with frequency, amplitude and clock. A change to angle_ or
 * normalAlong_ reaches Render through UpdateDirections, which Bind hooks up and runs once at
 * construction.
 */
#include "effects/Waves.h"

namespace gd {

D3DXVECTOR4 TurnedVector(float degrees, const D3DXVECTOR4& along) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, degrees * 3.1415927f / 180.0f);
  D3DXVECTOR4 turned;
  D3DXVec4Transform(&turned, &along, &rotation);
  return turned;
}

DS_WavesFX::DS_WavesFX() : StoredWithClone(1.0f, 25, kEffect) {
  amplitude_.SetScaling(0.00025f, 0.0f);
  amplitude_.Set(50);
  wavelength_.SetScaling(0.0005f, 0.001f);
  wavelength_.Set(50);
  Bind();
}

DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : StoredWithClone(other),
      amplitude_(other.amplitude_),
      wavelength_(other.wavelength_),
      angle_(other.angle_),
      normalAlong_(other.normalAlong_) {
  // The copy works out both directions anew and binds its own parameters, since controls_ belongs
  // to one object.
  Bind();
}

void DS_WavesFX::Bind() {
  controls_.BindNotify(angle_, &DS_WavesFX::UpdateDirections);
  controls_.BindNotify(normalAlong_, &DS_WavesFX::UpdateDirections);
  UpdateDirections();
}

void DS_WavesFX::UpdateDirections() {
  // 360 − angle as a signed number: angles above 360 turn the other way.
  const auto degrees = static_cast<float>(static_cast<int32_t>(360u - angle_.Value()));
  // Angle 90 turns by 270 degrees: direction_ is (0, −1) and directionN_ is (1, 0), or (0, 1) with
  // normalAlong_ set.
  direction_ = TurnedVector(degrees, D3DXVECTOR4(1, 0, 0, 0));
  directionN_ = TurnedVector(
      degrees, normalAlong_.Value() != 0 ? D3DXVECTOR4(-1, 0, 0, 0) : D3DXVECTOR4(0, 1, 0, 0));
}

void DS_WavesFX::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  const float direction[2] = {-direction_.x, -direction_.y};
  effect->SetFloatArray("direction", direction, 2);
  const float directionN[2] = {directionN_.x, directionN_.y};
  effect->SetFloatArray("direction_n", directionN, 2);
  effect->SetFloat("frequency", 1 / wavelength_.Converted());
  effect->SetFloat("amplitude", amplitude_.Converted());
  effect->SetFloat("time", Time() * 0.08f);
  RenderEffect(layer);
}

}  // namespace gd
