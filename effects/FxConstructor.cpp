#include "effects/FxConstructor.h"

#include "document/ResourceManager.h"
#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {

// A vertex of the area quad: position in picture pixels and one texture
// coordinate, as the background quad's.
struct AreaVertex {
  float x, y, z, u, v;
};

}  // namespace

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
      maskArea_(other.maskArea_),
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

void DS_FX_Constructor::SetMaskTexture(IDirect3DTexture9* texture) {
  maskTexture_ = ComPtr<IDirect3DTexture9>::Share(texture);
  maskArea_ = ShownMaskArea(texture);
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
  // Over the picture just as the background drew it, an effect whose
  // technique keeps "Background" as it is under a dark mask changes nothing
  // outside the mask's shown area: only that part of the rectangle is drawn.
  const DS_Frame* quad = &layer.BackgroundQuad();
  if (maskTexture_ && !maskArea_.Whole() && effect->KeepsBackgroundWhereMaskDark() &&
      layer.ImageIsPicture() && layer.SceneTextureSlot() == layer.LoadedPicture().texture.Get()) {
    quad = AreaQuad(layer);
  }
  if (quad) layer.DrawWithEffect(*quad, effect);
  // The image so far is one of the layer's render targets: the effect lets
  // it go, so that nothing holds it when the device is reset.
  effect->SetTexture("Background", nullptr);
}

const DS_Frame* DS_FX_Constructor::AreaQuad(const DS_2D_Light& layer) {
  if (maskArea_.Empty()) return nullptr;  // nothing of the effect shows
  IDirect3DDevice9* device = CurrentDevice();
  const int32_t w = layer.PictureWidth(), h = layer.PictureHeight();
  if (!areaQuad_.vertices && device) {
    device->CreateVertexBuffer(4 * sizeof(AreaVertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                               D3DPOOL_MANAGED, areaQuad_.vertices.Put(), nullptr);
    areaQuad_.primitiveType = D3DPT_TRIANGLESTRIP;
    areaQuad_.primitiveCount = 2;
    areaQuadWidth_ = areaQuadHeight_ = 0;
  }
  if (!areaQuad_.vertices) return &layer.BackgroundQuad();
  if (w != areaQuadWidth_ || h != areaQuadHeight_ || !(maskArea_ == areaQuadArea_)) {
    // Corners in picture pixels with the texture coordinates the whole
    // rectangle has there, in the order of the background quad's strip.
    AreaVertex* v = nullptr;
    if (FAILED(areaQuad_.vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0)))
      return &layer.BackgroundQuad();
    const MaskArea& a = maskArea_;
    const auto x = [w](float u) { return u * static_cast<float>(w); };
    const auto y = [h](float t) { return t * static_cast<float>(h); };
    v[0] = {x(a.left), y(a.bottom), 0, a.left, a.bottom};
    v[1] = {x(a.left), y(a.top), 0, a.left, a.top};
    v[2] = {x(a.right), y(a.bottom), 0, a.right, a.bottom};
    v[3] = {x(a.right), y(a.top), 0, a.right, a.top};
    areaQuad_.vertices->Unlock();
    areaQuadWidth_ = w, areaQuadHeight_ = h, areaQuadArea_ = maskArea_;
  }
  areaQuad_.current = layer.BackgroundQuad().current;
  return &areaQuad_;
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
