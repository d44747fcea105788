/*
 * Runs the plain layer's device setup and clock before the effect's, and at frame end lends the
 * finished image to whatever asks for the scene texture.
 */
#include "layers/Underwater.h"

#include "layers/LayerQuad.h"
#include "runtime/RenderContext.h"

namespace gd {

FakeUndervater::FakeUndervater() = default;
FakeUndervater::~FakeUndervater() = default;

void FakeUndervater::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  effect_.LoadResources(nullptr);
}

void FakeUndervater::Update(float time) {
  DS_2D_Light::Update(time);
  effect_.Advance(time);
}

IDirect3DTexture9* FakeUndervater::SceneTextureSlot() const {
  return finished_ ? finished_ : DS_2D_Light::SceneTextureSlot();
}

void FakeUndervater::FinishFrame() {
  finished_ = EndTargets(false).Current();
  if (effect_.Effect()) {
    effect_.Render(*this);
  } else {
    DrawLayerQuad(BackgroundQuad(), finished_);
  }
  // The pointer is borrowed from the targets, so it is cleared before this call ends.
  finished_ = nullptr;
  Context().DrawBars();
}

}  // namespace gd
