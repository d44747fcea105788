#pragma once
// A scene per monitor: the scenes shown on the monitors that do not show the
// player's own, each known by the "Scene"-style text that chose it. Every
// frame each one is moved, drawn into a back buffer of its own and copied
// onto its monitors before the player's own scene is drawn; they play
// silent (the player's own scene has the sound).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/renderer/PresentCopies.h"
#include "runtime/ScenePlay.h"

namespace gd {

class OtherScenes {
 public:
  // Whether nothing is held, not even a scene fading away.
  bool Empty() const { return scenes_.empty(); }
  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  // Whether scene `key` is held and plays (is not fading out for it).
  bool Plays(const std::string& key) const;
  // The keys of the scenes held (not those fading away), in the order they are drawn.
  std::vector<std::string> Keys() const;

  // Adds the scene of `document` as `key`, built with the picture position
  // `mode`, its first slide fading in from black.
  void Add(std::string key, SceneDocument document, PicturePosition mode);
  void Remove(const std::string& key);
  // Scene `key` is handed out and `play` held in its place, as `next`, with
  // its copies and `copies` exchanged; the two exchange back buffers, so
  // that `play`'s stays the player's. `key` must play.
  std::unique_ptr<ScenePlay> Exchange(const std::string& key, std::string next, std::unique_ptr<ScenePlay> play,
                                      std::vector<PresentCopy>& copies);
  // Scene `key` fades out, as between two slides, and once it is black the
  // scene of `document` takes its place (and its copies), known as
  // `next` from now on, its first slide fading in from black.
  void FadeOver(const std::string& key, std::string next, SceneDocument document);
  // Scene `key` fades out on its copies, as between two slides, and is no
  // longer known by its key: its monitors change to a scene that already
  // plays, and show it once this one has faded away.
  void FadeAway(const std::string& key);
  // The copies of the scenes fading away: their monitors are theirs until they have gone.
  std::vector<PresentCopy> FadingAwayCopies() const;
  // Whether one has faded away: its monitors are to show their scene now ...
  bool FadedAway() const;
  // ... and it is dropped.
  void DropFadedAway();
  // The copies of scene `key` (none when it is not held).
  std::vector<PresentCopy> CopiesOf(const std::string& key) const;
  // Where scene `key` goes on the window (none: it is not copied).
  void SetCopies(const std::string& key, std::vector<PresentCopy> copies);

  void ApplyPicturePosition(PicturePosition mode);
  // Moves each scene to the frame time; one faded out for another gives way to it.
  void Move(double frameTime);
  // Whether any of them would draw another picture than it did last.
  bool Changed() const;
  // As WallpaperPlayer::SecondsUntilChange, the soonest of them.
  float SecondsUntilChange(double frameTime) const;
  // Draws each one into the back buffer and copies it onto the window's
  // monitors; the first copy blacks out the window first when `clear`.
  // The copies' rectangles are measured on a back buffer of
  // `sourceWidth` × `sourceHeight`. Returns whether the blacking out is
  // still to come (`clear` and nothing was copied).
  bool DrawAndCopy(bool clear, UINT sourceWidth, UINT sourceHeight);
  void LoseDevice();
  void ResetDevice();
  void Clear() { scenes_.clear(); }

 private:
  struct Scene {
    std::string key;
    std::unique_ptr<ScenePlay> play;
    std::optional<SceneDocument> next;  // waiting for this one to fade out
    bool away = false;                  // fading out for a scene that already plays
    std::vector<PresentCopy> copies;
  };
  const Scene* Find(const std::string& key) const;

  std::vector<Scene> scenes_;
  PicturePosition mode_ = Fit;  // what the scenes are built with
};

}  // namespace gd
