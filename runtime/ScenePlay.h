#pragma once
// One scene played on the process's device, the player's own or one beside
// it (a scene per monitor): its document, its clock, what the frame on
// screen was drawn from, and every call made with its state current
// (SceneScope), so that scenes moved and drawn in turn never take each
// other's picture placement, camera, spin or resources. Each scene draws
// into a back buffer of its own on the device, which keeps the frame it
// drew last; presenting stays with whoever drives the frames.

#include <cstddef>
#include <cstdint>

#include "runtime/RenderContext.h"
#include "runtime/SceneClock.h"
#include "runtime/SceneDocument.h"

namespace gd {

class ScenePlay {
 public:
  // `backBuffer` names the device's back buffer the scene draws into; 0 is
  // the device's own, any other is made at the first frame and dropped
  // with the scene.
  explicit ScenePlay(SceneDocument document = {}, size_t backBuffer = 0);
  ~ScenePlay();
  ScenePlay(const ScenePlay&) = delete;
  ScenePlay& operator=(const ScenePlay&) = delete;

  DS_SlideShow_Light* Slideshow() const { return document_.root.get(); }
  const SceneDocument& Document() const { return document_; }
  size_t BackBuffer() const { return backBuffer_; }
  // Each takes the other's back buffer; both draw whole frames again.
  void ExchangeBackBuffer(ScenePlay& other);

  // Takes `document` in place of the one held, which goes first; nothing
  // is built yet. The clock goes on.
  void SetDocument(SceneDocument document);
  // Builds the first slide (the others follow while the scene plays) with
  // the picture position in force.
  void Build(PicturePosition mode);
  void ApplyPicturePosition(PicturePosition mode);

  // The scene shown fades to black (its slide's fade-out time) ...
  void FadeOut();
  bool FadedOut() const;
  // ... and `document` takes its place: the old scene's device objects and
  // memory go before the new one is built with the picture position `mode`,
  // its first slide fading in from black.
  void Replace(SceneDocument document, PicturePosition mode);

  // Moves the scene to the framework's frame time `frameTime`.
  void Move(double frameTime);
  // The scene's play time at the framework's frame time `frameTime`.
  float PlayTime(double frameTime) const { return clock_.PlayTime(frameTime); }
  // Draws the current slide with its fade into the scene's back buffer,
  // cleared first unless its picture covers the screen, and notes it shown.
  void Draw();
  // What the scene would draw now counts as shown, without drawing it (a
  // scene no monitor shows).
  void NoteShown();
  // The frame shown must be drawn again.
  void Invalidate() { stale_ = true; }
  // After the move: whether the scene would draw another picture than the
  // one shown. A slide with nothing that moves is drawn once.
  bool Changed() const;
  // Seconds of frame time from `frameTime` until the picture can change by
  // itself (the next fade); 0 while something moves; infinity for a still
  // slide that stays.
  float SecondsUntilChange(double frameTime) const;

  // Around a device reset.
  void LoseDevice();
  void ResetDevice();

 private:
  SceneDocument document_;
  SceneClock clock_;
  size_t backBuffer_;
  // What the frame on screen was drawn from.
  bool stale_ = true;
  const DS_SlideContainer* shownSlide_ = nullptr;
  uint8_t shownFade_ = 0;
};

}  // namespace gd
