/*
 * Draws a layer's picture with a fire band over its lower part and, while the distortion switch is
 * on, redraws the finished slide through a bump map that scrolls. CreateDeviceObjects makes both
 * quads with provisional corners and fetches the haze's effect and bump map; ReloadPicture then
 * fits the quads to the real picture size. Each frame Update moves the clocks and hands the haze
 * its numbers, DrawBackground adds the fire under the slide's objects, and FinishFrame ends the
 * target pass and draws the haze and the bars.
 */
#include "layers/FlameLight.h"

#include "document/ResourceManager.h"
#include "layers/LayerQuad.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/RenderContext.h"

namespace gd {

// Scaled parameters convert as stored × factor + offset: the default strength 25 gives 0.05, and
// the default bump scale 88 gives 1 − 0.792 = 0.208.
DistortionPass::DistortionPass()
    : bumpMap(ds_string(DS_FX_Constructor::kLibrary), kBumpMap),
      effectLink(ds_string(DS_FX_Constructor::kLibrary), kEffect) {
  speed.SetScaling(0.001f, 0.0f);
  speed.Set(50);
  strength.SetScaling(0.002f, 0.0f);
  strength.Set(25);
  bumpScale.SetScaling(-0.009f, 1.0f);
  bumpScale.Set(88);
}

DS_FlameLight::DS_FlameLight() = default;
DS_FlameLight::~DS_FlameLight() = default;

void DS_FlameLight::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  // The fire band: texture rows below v = 0.95 are never shown.
  CreateLayerQuad(
      fireQuad_,
      {{{0, 0, 0, 0, 0}, {800, 0, 0, 1, 0}, {0, 600, 0, 0, 0.95f}, {800, 600, 0, 1, 0.95f}}});
  // The corners run bottom left, top left, bottom right, top right, unlike the fire band's.
  // MoveLayerQuad is given positions only, so ReloadPicture must list them in this same order or
  // the texture coordinates land on the wrong corners.
  CreateLayerQuad(distortion_.quad,
                  {{{0, 600, 0, 0, 1}, {0, 0, 0, 0, 0}, {800, 600, 0, 1, 1}, {800, 0, 0, 1, 0}}});
  // Cleared first, so that a missing manager or an image without frames leaves null here instead
  // of an object from an earlier call.
  distortion_.bumpTexture.Reset();
  distortion_.effect.Reset();
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    const ImageEntry& bump = manager->GetImage(distortion_.bumpMap.Key());
    if (!bump.frames.empty()) distortion_.bumpTexture = bump.frames.front().texture;
    distortion_.effect = manager->GetEffect(distortion_.effectLink.Key());
  }
  // Without its effect the haze is switched off, and the slide is drawn
  // without the extra target pass.
  if (!distortion_.effect) distortionEnabled_.Set(0);
  // Must follow the creation of both quads, because it moves them from their 800 × 600 corners to
  // the picture's.
  ReloadPicture();
  fire_.LoadResources(nullptr);
}

void DS_FlameLight::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  if (ScreenWidth() > 0 && ScreenHeight() > 0)
    DS_2D_Light::SetScreenSize(ScreenWidth(), ScreenHeight());
  const auto w = static_cast<float>(PictureWidth()), h = static_cast<float>(PictureHeight());
  MoveLayerQuad(distortion_.quad, {{{0, h}, {0, 0}, {w, h}, {w, 0}}});
  // A picture without width gets 1, which avoids a division by zero.
  distortion_.aspect = w > 0 ? h / w : 1.0f;
  // The band is always 0.65 of the picture's height, and the depth only slides it down. With h =
  // 600, depth 0 gives 210 to 600, and depth 40 gives 330 to 720, of which the last 120 lie below
  // the picture.
  const float bottom = (static_cast<float>(fireDepth_.Value()) * 0.005f + 1) * h;
  const float top = bottom - 0.65f * h;
  MoveLayerQuad(fireQuad_, {{{0, top}, {w, top}, {0, bottom}, {w, bottom}}});
}

void DS_FlameLight::ResetDeviceObjects() {
  // The plain layer's states, the resource manager's reset (the effects
  // live there) and the targets; then the flame's own states.
  DS_2D_Light::ResetDeviceObjects();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  for (DWORD sampler = 0; sampler < 4; ++sampler) {
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  DS_2D_Light::SetScreenSize(ScreenWidth(), ScreenHeight());
}

void DS_FlameLight::Update(float time) {
  fire_.Advance(time);
  DS_2D_Light::Update(time);
  ID3DXEffect* effect = distortion_.effect.Get();
  if (!effect) return;
  distortion_.speed.Advance(time);
  const float t = distortion_.speed.Position();
  // The converted strength is scaled down once more: the default 0.05 reaches the effect as
  // 0.0025.
  effect->SetFloat("stenght", distortion_.strength.Converted() * 0.05f);
  // Opposite signs make the scroll diagonal.
  const float offset[2] = {t, -t};
  effect->SetFloatArray("Offset", offset, 2);
  const float b = distortion_.bumpScale.Converted();
  // The vertical tiling is multiplied by height ÷ width so that a bump tile keeps its proportions:
  // 800 × 600 turns 0.208 into 0.208 across and 0.156 down.
  const float bumpScale[2] = {b, distortion_.aspect * b};
  effect->SetFloatArray("bump_scale", bumpScale, 2);
}

void DS_FlameLight::DrawBackground() {
  DS_2D_Light::DrawBackground();
  ID3DXEffect* effect = fire_.Effect();
  // Without its effect the fire band is simply not drawn.
  if (fireEnabled_.Value() == 0 || !effect) return;
  fire_.SetupFire(fireQuad_);
  effect->SetTechnique("AsEffect");
  DrawWithEffect(fireQuad_, effect);
}

void DS_FlameLight::FinishFrame() {
  IDirect3DDevice9* device = CurrentDevice();
  if (distortionEnabled_.Value() != 0) {
    // The pass has to be ended before its texture can be read as SceneTex.
    LayerTargets& targets = EndTargets(false);
    if (ID3DXEffect* effect = distortion_.effect.Get()) {
      effect->SetTexture("SceneTex", targets.Current());
      effect->SetTexture("Bumpmap", distortion_.bumpTexture.Get());
      effect->SetTechnique("BumpmapDistortLow2");
      DrawWithEffect(distortion_.quad, effect);
      effect->SetTexture("SceneTex", nullptr);  // a render target: not held across a reset
    }
  }
  if (device) device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Drawn after the haze, so the bars themselves are not distorted.
  Context().DrawBars();
  if (device) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

}  // namespace gd
