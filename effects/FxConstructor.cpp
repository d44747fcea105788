#include "effects/FxConstructor.h"

#include "document/ResourceManager.h"

namespace gd {

DS_FX_Constructor::DS_FX_Constructor(float speedScale, uint32_t speedRaw, int64_t effectResource)
    : effectLink_(ds_string(kLibrary), effectResource), mask_{NewGuid(), {}, true} {
  speed_.SetScaling(speedScale, 0.0f);
  speed_.Set(speedRaw);
  effectScale_.SetScaling(0.02f, 0.0f);
  effectScale_.Set(50);
}

DS_FX_Constructor::DS_FX_Constructor(const DS_FX_Constructor& other)
    : DS_ABObj_Constructor(other),
      speed_(other.speed_),
      ownPass_(other.ownPass_),
      effectLink_(other.effectLink_),
      effectScale_(other.effectScale_),
      mask_(other.mask_),
      maskTexture_(other.maskTexture_),
      effect_(other.effect_) {}

DS_FX_Constructor::~DS_FX_Constructor() = default;

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject() {
  return std::make_unique<DS_BrushObj>(Clone());
}

void DS_FX_Constructor::ClearMask() {
  mask_ = GuidKey{NewGuid(), {}, true};
  maskTexture_.Reset();
}

void DS_FX_Constructor::LoadResources(IDirect3DTexture9* mask) {
  if (DS_DocResManager* manager = DS_DocResManager::Current())
    effect_ = manager->GetEffect(effectLink_.Key());
  SetMaskTexture(mask);
}

void DS_FX_Constructor::Advance(float time) {
  speed_.Advance(time);
}

void DS_FX_Constructor::RenderEffect(DS_2D_Light& layer) {
  ID3DXEffect* effect = effect_.Get();
  const auto w = static_cast<uint32_t>(layer.PictureWidth()),
             h = static_cast<uint32_t>(layer.PictureHeight());
  // Without a picture there is no rectangle to draw, nor an aspect to take.
  if (!effect || h == 0) return;
  const auto aspect = static_cast<float>(static_cast<double>(w) / h);
  const float s = effectScale_.Converted();
  effect->SetTechnique(ownPass_.Value() != 0 ? "MainFX" : "Main");
  const float scale[2] = {aspect / s, 1 / s};
  effect->SetFloatArray("Scale", scale, 2);
  effect->SetTexture("Mask", maskTexture_.Get());
  effect->SetTexture("Background", layer.SceneTextureSlot());
  layer.DrawWithEffect(layer.BackgroundQuad(), effect);
  // The image so far is one of the layer's render targets: the effect lets
  // it go, so that nothing holds it when the device is reset.
  effect->SetTexture("Background", nullptr);
}

DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> description)
    : description_(std::move(description)) {
  TextureRef mask;
  if (DS_DocResManager* manager = DS_DocResManager::Current())
    mask = manager->GetGuidTexture(description_->Mask());
  description_->LoadResources(mask.texture.Get());
}

DS_BrushObj::~DS_BrushObj() = default;

}  // namespace gd
