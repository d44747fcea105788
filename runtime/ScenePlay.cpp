#include "runtime/ScenePlay.h"

#include "platform/renderer/CurrentDevice.h"

namespace gd {

void ScenePlay::Build(PicturePosition mode) {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->BuildFirstSlide();
  Slideshow()->ApplyPicturePosition(mode);
}

void ScenePlay::ApplyPicturePosition(PicturePosition mode) {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->ApplyPicturePosition(mode);
}

void ScenePlay::Move(double frameTime) {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  if (const float shift = clock_.Rebase(frameTime); shift != 0) Slideshow()->RebaseTime(shift);
  Slideshow()->Update(clock_.PlayTime(frameTime));
}

void ScenePlay::Draw() {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !Slideshow()) return;
  const SceneScope scope(document_);
  const auto& current = Slideshow()->Current();
  if (SUCCEEDED(device->BeginScene())) {
    // A layer whose picture covers the screen leaves nothing of the clear;
    // with screen effects the last of them draws the screen, so it is cleared.
    if (!current || !current->Layer() || !current->Layer()->CoversScreen() || current->TargetsNeeded() > 0) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }
    Slideshow()->Render();
  }
  device->EndScene();
}

void ScenePlay::LoseDevice() {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->LoseDevice();
}

void ScenePlay::ResetDevice() {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->ResetDevice();
}

}  // namespace gd
