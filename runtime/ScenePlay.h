#pragma once
// One scene played on the process's device beside other scenes (a scene per
// monitor): its document, its clock, and every call made with its state
// current (SceneScope), so that scenes moved and drawn in turn never take
// each other's picture placement, camera, spin or resources. The device,
// its back buffer and presenting stay with whoever drives the frames.

#include "runtime/RenderContext.h"
#include "runtime/SceneClock.h"
#include "runtime/SceneDocument.h"

namespace gd {

class ScenePlay {
 public:
  explicit ScenePlay(SceneDocument document) : document_(std::move(document)) {}
  ScenePlay(const ScenePlay&) = delete;
  ScenePlay& operator=(const ScenePlay&) = delete;

  DS_SlideShow_Light* Slideshow() const { return document_.root.get(); }
  const SceneDocument& Document() const { return document_; }

  // Builds the first slide (the others follow while the scene plays) with
  // the picture position in force.
  void Build(PicturePosition mode);
  void ApplyPicturePosition(PicturePosition mode);
  // Moves the scene to the framework's frame time `frameTime`.
  void Move(double frameTime);
  // The scene's play time at the framework's frame time `frameTime`.
  float PlayTime(double frameTime) const { return clock_.PlayTime(frameTime); }
  // Draws the current slide with its fade into the back buffer, cleared
  // first unless its picture covers the screen.
  void Draw();
  // Around a device reset.
  void LoseDevice();
  void ResetDevice();

 private:
  SceneDocument document_;
  SceneClock clock_;
};

}  // namespace gd
