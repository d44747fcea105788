/*
 * Feeds the flame effect its two pictures, a transform and scroll offsets taken from the effect
 * clock. LoadResources fetches the effect and textures, SetupFire sets the values for a given
 * quad, and Render does so for the layer's background quad before the shared drawing.
 */
#include "effects/Fire.h"

#include "document/ResourceManager.h"
#include "runtime/RenderContext.h"

namespace gd {
namespace {

// An image without frames gives a null texture instead of reading a missing first entry.
ComPtr<IDirect3DTexture9> FirstFrame(DS_DocResManager& manager, const DS_ImageFileLink& link) {
  const ImageEntry& entry = manager.GetImage(link.Key());
  return entry.frames.empty() ? ComPtr<IDirect3DTexture9>() : entry.frames.front().texture;
}

}  // namespace

DS_FireFX::DS_FireFX()
    : StoredWithClone(0.02f, 50, kEffect),
      patternPicture_(ds_string(kLibrary), kPatternPicture),
      noisePicture_(ds_string(kLibrary), kNoisePicture) {}

DS_FireFX::DS_FireFX(const DS_FireFX& other)
    : StoredWithClone(other),
      patternPicture_(other.patternPicture_),
      noisePicture_(other.noisePicture_),
      patternTexture_(other.patternTexture_),
      noiseTexture_(other.noiseTexture_) {}

void DS_FireFX::LoadResources(IDirect3DTexture9* mask) {
  DS_FX_Constructor::LoadResources(mask);
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    patternTexture_ = FirstFrame(*manager, patternPicture_);
    noiseTexture_ = FirstFrame(*manager, noisePicture_);
  }
}

void DS_FireFX::SetupFire(const DS_Frame& quad) {
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  const D3DXMATRIX transform = Context().ObjectTransform(quad.current);
  effect->SetMatrix("WorldViewProj", &transform);
  effect->SetTexture("Noise", noiseTexture_.Get());
  effect->SetTexture("Pattern", patternTexture_.Get());
  const float t = Time();
  // Only the second coordinate scrolls, at three different rates: at t = 2 the offsets are 2.6,
  // 4.2 and 4.6.
  const float c11[2] = {0, t * 1.3f}, c12[2] = {0, t * 2.1f}, c13[2] = {0, t * 2.3f};
  effect->SetFloatArray("c11", c11, 2);
  effect->SetFloatArray("c12", c12, 2);
  effect->SetFloatArray("c13", c13, 2);
}

void DS_FireFX::Render(DS_2D_Light& layer) {
  // RenderEffect may draw the smaller mask quad instead, but that quad takes its `current` from
  // the background quad, so this transform fits both.
  SetupFire(layer.BackgroundQuad());
  RenderEffect(layer);
}

}  // namespace gd
