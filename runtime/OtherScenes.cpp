#include "runtime/OtherScenes.h"

#include <algorithm>
#include <limits>

#include "platform/renderer/CurrentDevice.h"

namespace gd {

std::vector<std::string> OtherScenes::Keys() const {
  std::vector<std::string> keys;
  for (const Scene& scene : scenes_) keys.push_back(scene.key);
  return keys;
}

const OtherScenes::Scene* OtherScenes::Find(const std::string& key) const {
  const auto found = std::find_if(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return s.key == key; });
  return found == scenes_.end() ? nullptr : &*found;
}

void OtherScenes::Add(std::string key, SceneDocument document, PicturePosition mode) {
  Scene scene;
  scene.key = std::move(key);
  mode_ = mode;
  scene.play = std::make_unique<ScenePlay>(std::move(document));
  if (DS_SlideShow_Light* slideshow = scene.play->Slideshow()) slideshow->StartFromBlack();
  scene.play->Build(mode);
  scenes_.push_back(std::move(scene));
}

void OtherScenes::FadeOver(const std::string& key, std::string next, SceneDocument document) {
  for (Scene& scene : scenes_) {
    if (scene.key != key) continue;
    scene.key = std::move(next);
    scene.next = std::move(document);
    if (DS_SlideShow_Light* slideshow = scene.play->Slideshow()) slideshow->FadeOutToEnd();
    return;
  }
}

std::vector<PresentCopy> OtherScenes::CopiesOf(const std::string& key) const {
  const Scene* scene = Find(key);
  return scene ? scene->copies : std::vector<PresentCopy>{};
}

void OtherScenes::Remove(const std::string& key) {
  std::erase_if(scenes_, [&](const Scene& s) { return s.key == key; });
}

void OtherScenes::SetCopies(const std::string& key, std::vector<PresentCopy> copies) {
  for (Scene& scene : scenes_) {
    if (scene.key != key) continue;
    scene.stale = scene.stale || scene.copies != copies;
    scene.copies = std::move(copies);
  }
}

void OtherScenes::ApplyPicturePosition(PicturePosition mode) {
  mode_ = mode;
  for (Scene& scene : scenes_) {
    scene.play->ApplyPicturePosition(mode);
    scene.stale = true;
  }
}

void OtherScenes::Move(double frameTime) {
  for (Scene& scene : scenes_) {
    const DS_SlideShow_Light* slideshow = scene.play->Slideshow();
    if (scene.next && (!slideshow || slideshow->FadedOut())) {
      // The old scene goes before the new one builds.
      scene.play.reset();
      scene.play = std::make_unique<ScenePlay>(std::move(*scene.next));
      scene.next.reset();
      if (DS_SlideShow_Light* coming = scene.play->Slideshow()) coming->StartFromBlack();
      scene.play->Build(mode_);
      scene.stale = true;
    }
    scene.play->Move(frameTime);
  }
}

bool OtherScenes::Changed() const {
  return std::any_of(scenes_.begin(), scenes_.end(), [](const Scene& scene) {
    const DS_SlideShow_Light* slideshow = scene.play->Slideshow();
    if (!slideshow) return scene.stale;
    const DS_SlideContainer* current = slideshow->Current().get();
    return scene.stale || current != scene.shownSlide || slideshow->FadeAlpha() != scene.shownFade ||
           (current && current->MayChange());
  });
}

float OtherScenes::SecondsUntilChange(double frameTime) const {
  float soonest = std::numeric_limits<float>::infinity();
  for (const Scene& scene : scenes_) {
    const DS_SlideShow_Light* slideshow = scene.play->Slideshow();
    if (!slideshow) continue;
    const DS_SlideContainer* current = slideshow->Current().get();
    if (scene.stale || (current && current->MayChange())) return 0;
    soonest = std::min(soonest, slideshow->SecondsUntilChange(scene.play->PlayTime(frameTime)));
  }
  return soonest;
}

bool OtherScenes::DrawAndCopy(bool clear, UINT sourceWidth, UINT sourceHeight) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return clear;
  for (Scene& scene : scenes_) {
    if (DS_SlideShow_Light* slideshow = scene.play->Slideshow()) {
      scene.shownSlide = slideshow->Current().get();
      scene.shownFade = slideshow->FadeAlpha();
    }
    scene.stale = false;
    if (scene.copies.empty()) continue;
    scene.play->Draw();
    device->SetPresentCopies(scene.copies, clear, sourceWidth, sourceHeight);
    device->CopyToWindowAndGoOn();
    clear = false;
  }
  return clear;
}

void OtherScenes::LoseDevice() {
  for (Scene& scene : scenes_) scene.play->LoseDevice();
}

void OtherScenes::ResetDevice() {
  for (Scene& scene : scenes_) {
    scene.play->ResetDevice();
    scene.stale = true;
  }
}

}  // namespace gd
