/*
 * Keeps a list of scenes that play beside the player's own and takes them through moving, drawing
 * and copying. Callers address a scene by key; one marked `away` no longer answers to its key, but
 * it is still moved and drawn until DropFadedAway takes it out. A scene with `next` set is fading
 * out too, and Move puts the waiting document in its place once it has faded. Both kinds of fade
 * start with ScenePlay's FadeOut and differ in what follows FadedOut.
 */
#include "runtime/OtherScenes.h"

#include <algorithm>
#include <limits>

#include "platform/renderer/CurrentDevice.h"

namespace gd {

std::vector<std::string> OtherScenes::Keys() const {
  std::vector<std::string> keys;
  for (const Scene& scene : scenes_) {
    if (!scene.away) keys.push_back(scene.key);
  }
  return keys;
}

const OtherScenes::Scene* OtherScenes::Find(const std::string& key) const {
  const auto found =
      std::find_if(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return !s.away && s.key == key; });
  return found == scenes_.end() ? nullptr : &*found;
}

void OtherScenes::Add(std::string key, SceneDocument document, PicturePosition mode) {
  mode_ = mode;
  // Each scene keeps a back buffer of its own; the device's own is the player's scene's.
  size_t backBuffer = 1;
  // Takes the lowest free number: with 1 and 3 in use, the new scene gets 2. Scenes fading away
  // count as well, since they still draw into theirs.
  while (
      std::any_of(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return s.play->BackBuffer() == backBuffer; })) {
    ++backBuffer;
  }
  Scene scene;
  scene.key = std::move(key);
  scene.play = std::make_unique<ScenePlay>(std::move(document), backBuffer);
  if (DS_SlideShow_Light* slideshow = scene.play->Slideshow()) slideshow->StartFromBlack();
  scene.play->Build(mode);
  scenes_.push_back(std::move(scene));
}

void OtherScenes::FadeOver(const std::string& key, std::string next, SceneDocument document) {
  for (Scene& scene : scenes_) {
    if (scene.away || scene.key != key) continue;
    // The new key holds from here on, while the old picture is still fading, so later calls must
    // use `next`. Another FadeOver before the fade ends just replaces the waiting document.
    scene.key = std::move(next);
    scene.next = std::move(document);
    scene.play->FadeOut();
    return;
  }
}

void OtherScenes::FadeAway(const std::string& key) {
  for (Scene& scene : scenes_) {
    if (scene.away || scene.key != key) continue;
    scene.away = true;
    // A document still waiting is discarded; otherwise Move would start it in a scene that is due
    // to be dropped.
    scene.next.reset();
    scene.play->FadeOut();
    return;
  }
}

std::vector<PresentCopy> OtherScenes::FadingAwayCopies() const {
  std::vector<PresentCopy> copies;
  for (const Scene& scene : scenes_) {
    if (scene.away) copies.insert(copies.end(), scene.copies.begin(), scene.copies.end());
  }
  return copies;
}

bool OtherScenes::FadedAway() const {
  return std::any_of(scenes_.begin(), scenes_.end(), [](const Scene& s) { return s.away && s.play->FadedOut(); });
}

void OtherScenes::DropFadedAway() {
  std::erase_if(scenes_, [](const Scene& s) { return s.away && s.play->FadedOut(); });
}

std::vector<PresentCopy> OtherScenes::CopiesOf(const std::string& key) const {
  const Scene* scene = Find(key);
  return scene ? scene->copies : std::vector<PresentCopy>{};
}

bool OtherScenes::Plays(const std::string& key) const {
  const Scene* scene = Find(key);
  return scene && !scene->next;
}

std::unique_ptr<ScenePlay> OtherScenes::Exchange(const std::string& key, std::string next,
                                                 std::unique_ptr<ScenePlay> play, std::vector<PresentCopy>& copies) {
  for (Scene& scene : scenes_) {
    // A scene with a document waiting is passed over. With no match the caller gets its own `play`
    // back and `copies` stays untouched.
    if (scene.away || scene.key != key || scene.next) continue;
    scene.key = std::move(next);
    play->ExchangeBackBuffer(*scene.play);
    std::swap(play, scene.play);
    std::swap(copies, scene.copies);
    return play;
  }
  return play;
}

void OtherScenes::Remove(const std::string& key) {
  std::erase_if(scenes_, [&](const Scene& s) { return !s.away && s.key == key; });
}

void OtherScenes::SetCopies(const std::string& key, std::vector<PresentCopy> copies) {
  for (Scene& scene : scenes_) {
    if (scene.away || scene.key != key) continue;
    // Has to compare before the new list is moved in below; setting the same copies again causes
    // no Invalidate.
    if (scene.copies != copies) scene.play->Invalidate();
    scene.copies = std::move(copies);
  }
}

void OtherScenes::ApplyPicturePosition(PicturePosition mode) {
  mode_ = mode;
  for (Scene& scene : scenes_) scene.play->ApplyPicturePosition(mode);
}

void OtherScenes::Move(double frameTime) {
  for (Scene& scene : scenes_) {
    if (scene.next && scene.play->FadedOut()) {
      // Done ahead of the Move below, so the new scene is already moved to this frame's time. It
      // is built with the latest picture position.
      scene.play->Replace(std::move(*scene.next), mode_);
      scene.next.reset();
    }
    scene.play->Move(frameTime);
  }
}

bool OtherScenes::Changed() const {
  return std::any_of(scenes_.begin(), scenes_.end(), [](const Scene& scene) { return scene.play->Changed(); });
}

float OtherScenes::SecondsUntilChange(double frameTime) const {
  float soonest = std::numeric_limits<float>::infinity();
  for (const Scene& scene : scenes_) {
    // One that has faded away is to give its monitors over at once.
    if (scene.away && scene.play->FadedOut()) return 0;
    soonest = std::min(soonest, scene.play->SecondsUntilChange(frameTime));
  }
  return soonest;
}

bool OtherScenes::DrawAndCopy(bool clear, UINT sourceWidth, UINT sourceHeight) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return clear;
  for (Scene& scene : scenes_) {
    if (scene.copies.empty()) {
      scene.play->NoteShown();
      continue;
    }
    scene.play->Draw();
    device->SetPresentCopies(scene.copies, clear, sourceWidth, sourceHeight);
    device->CopyToWindowAndGoOn();
    // Only the first copy may black out the window; a later one would wipe the scenes already
    // copied.
    clear = false;
  }
  return clear;
}

void OtherScenes::LoseDevice() {
  for (Scene& scene : scenes_) scene.play->LoseDevice();
}

void OtherScenes::ResetDevice() {
  for (Scene& scene : scenes_) scene.play->ResetDevice();
}

}  // namespace gd
