#include "runtime/ScenePlay.h"

#include <limits>
#include <utility>

#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/DeviceState.h"
#include "runtime/FreedMemory.h"

namespace gd {

ScenePlay::ScenePlay(SceneDocument document, size_t backBuffer)
    : document_(std::move(document)), backBuffer_(backBuffer) {}

ScenePlay::~ScenePlay() {
  if (IDirect3DDevice9* device = CurrentDevice(); device && backBuffer_ != 0) device->DropBackBuffer(backBuffer_);
}

void ScenePlay::ExchangeBackBuffer(ScenePlay& other) {
  std::swap(backBuffer_, other.backBuffer_);
  Invalidate();
  other.Invalidate();
  // What the back buffers hold is the other scene's frame.
  if (IDirect3DDevice9* device = CurrentDevice()) device->InvalidateDamage();
}

void ScenePlay::SetDocument(SceneDocument document) {
  // The old document goes outside any scope: its state stops being current.
  document_ = SceneDocument{};
  document_ = std::move(document);
  stale_ = true;
  shownSlide_ = nullptr;
}

void ScenePlay::Build(PicturePosition mode) {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->BuildFirstSlide();
  Slideshow()->ApplyPicturePosition(mode);
}

void ScenePlay::ApplyPicturePosition(PicturePosition mode) {
  stale_ = true;
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->ApplyPicturePosition(mode);
}

void ScenePlay::FadeOut() {
  if (Slideshow()) Slideshow()->FadeOutToEnd();
}

bool ScenePlay::FadedOut() const {
  return !Slideshow() || Slideshow()->FadedOut();
}

void ScenePlay::Replace(SceneDocument document, PicturePosition mode) {
  // The device lets go of what the last frame drew with, so the old scene's
  // textures and programs go with it before the new scene builds.
  if (IDirect3DDevice9* device = CurrentDevice()) {
    for (int stage = 0; stage < kStageCount; ++stage) device->SetTexture(static_cast<DWORD>(stage), nullptr);
  }
  document_ = SceneDocument{};
  if (IDirect3DDevice9* device = CurrentDevice()) device->EvictManagedResources();
  ReturnFreedMemory();
  SetDocument(std::move(document));
  if (Slideshow()) Slideshow()->StartFromBlack();
  Build(mode);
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
  NoteShown();
  const SceneScope scope(document_);
  device->SelectBackBuffer(backBuffer_);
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

void ScenePlay::NoteShown() {
  stale_ = false;
  if (!Slideshow()) return;
  shownSlide_ = Slideshow()->Current().get();
  shownFade_ = Slideshow()->FadeAlpha();
}

bool ScenePlay::Changed() const {
  if (!Slideshow()) return stale_;
  const DS_SlideContainer* current = Slideshow()->Current().get();
  return stale_ || current != shownSlide_ || Slideshow()->FadeAlpha() != shownFade_ ||
         (current && current->MayChange());
}

float ScenePlay::SecondsUntilChange(double frameTime) const {
  if (!Slideshow()) return std::numeric_limits<float>::infinity();
  const DS_SlideContainer* current = Slideshow()->Current().get();
  if (stale_ || (current && current->MayChange())) return 0;
  return Slideshow()->SecondsUntilChange(clock_.PlayTime(frameTime));
}

void ScenePlay::LoseDevice() {
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->LoseDevice();
}

void ScenePlay::ResetDevice() {
  stale_ = true;
  if (!Slideshow()) return;
  const SceneScope scope(document_);
  Slideshow()->ResetDevice();
}

}  // namespace gd
