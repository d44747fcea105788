#pragma once
// WallpaperPlayer: the process-wide player. It plays its own scene (the
// document with its slideshow and resource manager, and its sound) and the
// scenes of the other monitors, each a ScenePlay, applies the picture
// position to every slide, and gives the frame framework its callbacks: the
// other scenes copied onto their monitors, its own scene, then the
// desktop-icon image over everything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Framework.h"
#include "runtime/OtherScenes.h"
#include "runtime/RenderContext.h"
#include "runtime/SceneDocument.h"
#include "runtime/ScenePlay.h"
#include "runtime/ScreenLayout.h"

namespace gd {

// The desktop-icon image the icon view paints: rows top to bottom, 4 bytes a
// pixel (blue, green, red, alpha), painted on the background colour RGB(1, 1, 1).
// It starts at the window's top-left corner and may stop short of the window's
// right and bottom edges: the window beyond it shows no icons.
struct IconBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// A rectangle in pixels, edges included as the icon area counts them.
struct IconArea {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// Makes the icon image's opaque pixels opaque: within the icon area, a pixel
// with alpha 0 whose colour is not exactly (1, 1, 1) gets alpha 255; every
// other pixel keeps its alpha.
void RepairIconAlpha(IconBitmap& bitmap, const IconArea& area);

// The smallest rectangle holding every pixel of the image that is not fully
// transparent; empty (right < left) when there is none.
IconArea VisibleArea(const IconBitmap& bitmap);

class WallpaperPlayer {
 public:
  WallpaperPlayer() = default;
  ~WallpaperPlayer();
  WallpaperPlayer(const WallpaperPlayer&) = delete;
  WallpaperPlayer& operator=(const WallpaperPlayer&) = delete;

  // Takes the document to play and makes its resource manager the current one.
  void SetDocument(SceneDocument document);
  DS_SlideShow_Light* Slideshow() const { return scene_->Slideshow(); }
  const SceneDocument& Document() const { return scene_->Document(); }

  // Creates the device for `target`, the icon objects when the icon mode is
  // on, and installs the frame callbacks; for a window, also the sound graph
  // (its failure leaves the player silent). False when no device can be made.
  bool CreateDevice(const DeviceTarget& target, std::string* error);
  // Builds the first slide (layer device objects, runtime objects; the
  // others follow while the slideshow plays), prepares the sound tracks and
  // starts the first one silent.
  void BuildScene();
  void ApplyPicturePosition(PicturePosition mode);
  PicturePosition CurrentPicturePosition() const { return picturePosition_; }

  // Another document takes over, fading as between two slides: the scene
  // shown fades to black (its slide's fade-out time) ...
  void FadeOutScene();
  // ... and once it is black, ReplaceDocument puts the new one in its place:
  // the old scene's sound stops and its device objects go, the new scene is
  // built with the picture position in force, and its first slide fades in
  // from black.
  bool SceneFadedOut() const;
  void ReplaceDocument(SceneDocument document);
  // Another monitor's scene `key` becomes this player's own as it plays,
  // with the sound, and the own one plays on among the others as `ownKey`;
  // each keeps its copies.
  void TakeOwnSceneFromOthers(const std::string& key, std::string ownKey);

  // Where the frame goes on the window's monitors (the back buffer's size
  // and its copies); takes effect at once. With copies, the icon image has
  // the window's size and is laid over the copies, so each icon shows only
  // at its own place on the screen.
  void SetScreenLayout(ScreenLayout layout);
  const ScreenLayout& CurrentScreenLayout() const { return layout_; }

  // A scene per monitor: the scenes of the monitors that do not show this
  // player's own, drawn and copied before it (their copies set there), and
  // the copies of its own scene while there are any (else the layout's).
  OtherScenes& Others() { return others_; }
  // After the other scenes changed: the copies of this player's own scene.
  // Each scene draws into a back buffer of its own, so damage tracking
  // compares each with its own frame before.
  void SetOwnCopies(std::vector<PresentCopy> copies);

  void SetIconMode(bool on) { iconMode_ = on; }
  void SetIconShown(bool shown);
  // 1 point, 2 linear.
  void SetIconFilter(int32_t filter);
  // Repairs the icon image's alpha and copies it into the icon texture; the
  // image is then drawn only over the part that is not transparent.
  void UpdateIcons(IconBitmap& bitmap, const IconArea& area);
  // Called at every device reset, once the icon texture is made anew, so
  // the icon view hands its picture over again; empty for none.
  void SetIconsInvalidated(std::function<void()> invalidate) { iconsInvalidated_ = std::move(invalidate); }

  // The frame on screen must be drawn again (it was exposed, or a setting
  // that shows changed).
  void Invalidate();
  // After the frame move: whether the next frame differs from the one on
  // screen. A slide with nothing that moves is drawn once and then left alone.
  bool FrameChanged() const;
  // Seconds of frame time from `frameTime` (the framework's clock) until the
  // picture can change by itself (the slideshow's next fade); 0 while
  // something moves; infinity for a still slide that stays.
  float SecondsUntilChange(double frameTime) const;

  // The last frame, read back from the back buffer: rows top to bottom, 4
  // bytes a pixel (blue, green, red, alpha). With a window the icons are not
  // in it: they are drawn on the window, over the copied frame.
  IconBitmap LastFrame() const;

  // The frame callbacks: the scene into the back buffer, then the desktop
  // icons over the frame at the screen's full size, so they stay sharp at
  // any rendering scale.
  void RenderFrame();
  void RenderOverlay();
  void OnLost();
  void OnReset();
  // Drops the callbacks, stops the sound, drops the scene and the device.
  void Release();

 private:
  // The other monitors' scenes, each drawn and copied onto its monitors;
  // then the copies of this player's own scene are put in force.
  void DrawOtherScenes();
  // The own scene, new or taken from the others, is made current and
  // plays the sound; its frame is drawn whole.
  void StartOwnScene();
  void CreateIconObjects();
  // Makes the slideshow's sound graph when this player plays sound and its
  // scene has tracks.
  void CreateSoundGraph();
  // Takes the icon image's size and drops the texture of the last one.
  void CreateIconTexture();
  // The icon image's size: the window's, or the back buffer's headless.
  std::pair<UINT, UINT> IconImageSize() const;
  // Writes the icon quad's corners over the part of the image the texture holds.
  void PlaceIconQuad();
  // Limits the icon quad's drawing to the visible part of the icon image.
  void ClipIconQuad(const IconArea& visible);
  // Copies the part of the icon image around its visible part into the
  // texture, made at that part's size.
  void CopyIntoIconTexture(const IconBitmap& bitmap, const IconArea& visible);

  std::unique_ptr<ScenePlay> scene_ = std::make_unique<ScenePlay>();  // the player's own, with the sound
  OtherScenes others_;
  std::vector<PresentCopy> ownCopies_;  // with other scenes: where this one goes
  ScreenLayout layout_;
  ScreenQuad iconQuad_;
  PicturePosition picturePosition_ = Fit;
  bool iconMode_ = true;
  bool iconShown_ = true;
  int32_t iconFilter_ = 1;
  bool soundWanted_ = false;
  UINT iconWidth_ = 0, iconHeight_ = 0;  // the icon image's size
  RECT iconRect_{};                      // the part of it the texture holds
  std::function<void()> iconsInvalidated_;
  bool iconsVisible_ = false;  // the icon image has pixels that show
  RECT iconScissor_{};         // the part of the screen they show in
};

}  // namespace gd
