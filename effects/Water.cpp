/*
 * Keeps three pieces of state for the shader, each refreshed at its own moment: the flow direction
 * when the angle changes, the bump texture on LoadResources, and the turning bump transform on
 * Advance. Render combines them with the converted parameters and sets the shader values before
 * RenderEffect.
 */
#include "effects/Water.h"

#include <cmath>

#include "document/ResourceManager.h"
#include "effects/Waves.h"

namespace gd {

DS_WaterFX::DS_WaterFX() : StoredWithClone(0.02f, 50, kEffect), bumpPicture_(ds_string(kLibrary), kBumpPicture) {
  curve_.SetScaling(0.0001f, 0.0f);
  curve_.Set(20);
  bumpScale_.SetScaling(0.001f, 0.0f);
  bumpScale_.Set(20);
  direction2Scale_.SetScaling(0.00025f, 0.0f);
  direction2Scale_.Set(20);
  direction1Period_.SetScaling(0.0005f, 0.001f);
  direction1Period_.Set(20);
  shadows_.SetScaling(0.01f, 0.0f);
  halfVectorZ_.SetScaling(0.1f, 0.0f);
  EffectScale().Set(30);
  Bind();
}

DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : StoredWithClone(other),
      curve_(other.curve_),
      bumpScale_(other.bumpScale_),
      direction2Scale_(other.direction2Scale_),
      direction1Period_(other.direction1Period_),
      angle_(other.angle_),
      shadows_(other.shadows_),
      halfVectorZ_(other.halfVectorZ_),
      colour_(other.colour_),
      bumpPicture_(other.bumpPicture_),
      bumpTexture_(other.bumpTexture_),
      bumpTransform_(other.bumpTransform_) {
  // controls_ and direction_ are not in the list above: controls_ is built on this object, so the
  // copy binds its own angle_ and works out direction_ again.
  Bind();
}

void DS_WaterFX::Bind() {
  controls_.BindNotify(angle_, &DS_WaterFX::UpdateDirection);
  UpdateDirection();
}

void DS_WaterFX::UpdateDirection() {
  direction_ = TurnedVector(static_cast<float>(angle_.Value()), D3DXVECTOR4(1, 0, 0, 0));
}

void DS_WaterFX::LoadResources(IDirect3DTexture9* mask) {
  // Dropped first, so a load that finds no manager or no frames leaves no old texture behind.
  bumpTexture_.Reset();
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    const ImageEntry& bump = manager->GetImage(bumpPicture_.Key());
    if (!bump.frames.empty()) bumpTexture_ = bump.frames.front().texture;
  }
  DS_FX_Constructor::LoadResources(mask);
}

void DS_WaterFX::Advance(float time) {
  DS_FX_Constructor::Advance(time);
  const float g = bumpScale_.Converted();
  // u grows by 4.5 radians per unit of Time(), and the four values below form a rotation by u
  // scaled by g: at u = 0 they are g, 0, 0, g.
  const auto u = static_cast<float>(static_cast<float>(Time() * 0.5f) * 9.0);
  const float c = std::cos(u), s = std::sin(u);
  bumpTransform_ = {c * g, -s * g, s * g, c * g};
}

void DS_WaterFX::Render(DS_2D_Light& layer) {
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  const float d = direction1Period_.Converted(), c = direction2Scale_.Converted();
  const float direction1[2] = {-direction_.x * (0.5f / d), -direction_.y * (0.5f / d)};
  const float direction2[2] = {-direction_.x * 0.5f * c, -direction_.y * 0.5f * c};
  const float a = curve_.Converted();
  const float r = 2 / a - 1;
  // With a = 0.2, r is 9 and h is (3 + 9) / 8 = 1.5; for a between 0 and 1, r stays above 1 and
  // the divisor above zero.
  const float h = (std::sqrt(r) + r) / (r - 1);
  const float p1[3] = {a - 1, -1.0f, a - 1};
  const float p2[3] = {1.0f, h, 1.0f};
  const float colour[3] = {colour_.Red(), colour_.Green(), colour_.Blue()};
  // x and y are fixed, so the length cannot be zero and halfVectorZ_ alone sets the tilt: z = 2
  // gives (1/3, 2/3, 2/3).
  D3DXVECTOR3 half(1.0f, 2.0f, halfVectorZ_.Converted());
  D3DXVec3Normalize(&half, &half);
  const float vhalf[3] = {half.x, half.y, half.z};

  effect->SetTexture("BumpMap", bumpTexture_.Get());
  effect->SetFloatArray("BampTrans", bumpTransform_.data(), 4);
  effect->SetFloatArray("P1", p1, 3);
  effect->SetFloatArray("P2", p2, 3);
  effect->SetFloat("Time", Time() * 2);
  effect->SetFloatArray("Direction1", direction1, 2);
  effect->SetFloatArray("Direction2", direction2, 2);
  effect->SetFloat("Shadows", shadows_.Converted());
  effect->SetFloatArray("Vhalf", vhalf, 3);
  effect->SetFloatArray("Color", colour, 3);
  RenderEffect(layer);
}

}  // namespace gd
