#pragma once
// DS_BaseSpriteProp: the description of a stream of textured sprites: how
// many, how big, tint, transparency, blending, twinkle, random scaling, the
// picture (one image, a horizontal sprite sheet or a multi-frame picture),
// an optional overlay picture, and flips. Its runtime object is a
// DS_SpriteArrayObj (sprites/SpriteArrayObj.h), which owns a Clone() of the
// description and calls InitSprite/MoveSprite on that copy.
//
// How a sprite variant derives (see sprites/Flow.h for a complete one):
//  - Derive as `class X : public StoredWithClone<X, DS_BaseSpriteProp>` (or
//    with another variant as the base). Give the class kClassName (its stored
//    name) and kVersion (its current stored version); the template carries
//    Read, Write and Clone for it (document/Item.h).
//  - Stored part: a `template <class F> void Fields(F& f)` listing the
//    variant's own fields first (f.Since(v) or f.Version() for fields of
//    later versions), ending with `f.template Section<DS_BaseSpriteProp>(*this);`
//    (or the section of the variant it derives from). Instantiate it in the
//    .cpp with GD_STORED_FIELDS(ClassName).
//  - Changed defaults: set them in the constructor through the accessors
//    (e.g. `ScaleMin() = 0.5f; Transparency().Store(30);`).
//  - Behaviour: override InitSprite(Sprite&) (a new sprite, or a respawn) and
//    MoveSprite(Sprite&) (once per update, before the quads are written), and
//    NextFrame only if the sheet does not simply step forward. Use the shared
//    operations of sprites/Sprite.h and the clock (Step(), Clock()) and area
//    (AreaLeft()…) of DS_ViewObjCtrl.
//  - Copies: a copy constructor that copies the variant's fields and binds
//    fresh controllers of its own (a ControlSet member; controllers are never
//    copied). Clone() uses it.
//  - Registration: add the class to the list in RegisterSpriteClasses()
//    (sprites/SpriteClasses.cpp), which binds its kClassName in the object
//    registry.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/FileLink.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"
#include "sprites/Sprite.h"
#include "sprites/ViewObjCtrl.h"

namespace gd {

struct ImageEntry;

class DS_BaseSpriteProp : public Stored<DS_BaseSpriteProp, DS_ViewObjCtrl> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_BaseSpriteProp";
  static constexpr uint32_t kVersion = 6;

  DS_BaseSpriteProp();
  DS_BaseSpriteProp(const DS_BaseSpriteProp& other);
  ~DS_BaseSpriteProp() override;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_ViewObjCtrl>(*this);
    f.Param("count", count_);
    // Early versions kept the clock speed here; it overrides the area part's.
    if (f.Version() < 3) f.Param("speed", Speed());
    f.Param("size", size_);
    f.Param("transparency", transparency_, Placement::Set);
    f.Param("blend", blend_);
    f.Param("colour", colour_);
    f.Float("twinkleRate", twinkleRate_);
    f.Float("phaseMin", phaseMin_);
    f.Float("phaseMax", phaseMax_);
    f.Float("scaleMin", scaleMin_);
    f.Float("scaleMax", scaleMax_);
    if (f.Version() == 1) {
      f.List("legacyFrames", legacyFrames_, [](auto& g, EmbeddedFile& file) { g.FileRecord("", file); });
      f.FileRecord("legacyOverlay", legacyOverlay_);
    } else {
      f.Link("picture", picture_);
      f.Link("overlay", overlay_);
    }
    f.Int("reservedInt", reservedInt_);
    f.Float("reservedFloat", reservedFloat_);
    f.Int("sheetFrames", sheetFrames_);
    f.Float("sheetRate", sheetRate_);
    f.Bool("sheetAnimated", sheetAnimated_);
    if (f.Version() == 1) {
      f.List("legacyFrameDelays", legacyDelays_, [](auto& g, float& delay) { g.Float("", delay); });
    }
    if (f.Since(4)) f.Int("pictureSource", pictureSource_);
    if (f.Since(5)) {
      f.Param("flipVertical", flipVertical_);
      f.Param("flipHorizontal", flipHorizontal_);
    }
    if (f.Since(6)) f.Param("frameLocked", frameLocked_);
  }

  // Converts the legacy frames (once), then answers a DS_SpriteArrayObj that
  // owns a Clone() of this description.
  std::unique_ptr<DS_ABObj> CreateObject() override;

  // A new sprite (or a respawned one): place it. Does nothing here.
  virtual void InitSprite(Sprite& sprite);
  // One update of a sprite. Does nothing here.
  virtual void MoveSprite(Sprite& sprite);
  // The play time is rebased by `shift` seconds (DS_ABObj::RebaseTime): a
  // variant that times its sprites on play time rather than on the clock
  // moves those times back. Does nothing here.
  virtual void RebaseSprite(Sprite& /*sprite*/, float /*shift*/) {}
  // The sheet frame after `index`: (index + 1) mod sheet frames.
  virtual int32_t NextFrame(int32_t index);
  // A copy of the concrete class.
  virtual std::unique_ptr<DS_BaseSpriteProp> Clone() const = 0;

  // The picture as the runtime object draws it: through the library's
  // animated pictures when the picture source is 1, otherwise as a document
  // or library picture. Empty without a current resource manager.
  const ImageEntry& PictureEntry() const;
  // Height ÷ width of the picture (1 when there is none).
  float PictureAspect() const;
  // Turns version-1 frames and overlay into links of the resource manager.
  void ConvertLegacyPictures();

  // --- Stored properties
  MediaParamT<uint32_t>& Count() { return count_; }
  const MediaParamT<uint32_t>& Count() const { return count_; }
  MediaParamT<uint32_t>& Size() { return size_; }
  const MediaParamT<uint32_t>& Size() const { return size_; }
  UINTSclaleTo<unsigned char>& Transparency() { return transparency_; }
  // The opacity byte, 255 − 2.55 × transparency.
  unsigned char Opacity() const { return transparency_.Converted(); }
  MediaParamT<int32_t>& Blend() { return blend_; }
  const MediaParamT<int32_t>& Blend() const { return blend_; }
  MediaColor& Colour() { return colour_; }
  const MediaColor& Colour() const { return colour_; }
  float& TwinkleRate() { return twinkleRate_; }
  float TwinkleRate() const { return twinkleRate_; }
  float& PhaseMin() { return phaseMin_; }
  float PhaseMin() const { return phaseMin_; }
  float& PhaseMax() { return phaseMax_; }
  float PhaseMax() const { return phaseMax_; }
  float& ScaleMin() { return scaleMin_; }
  float ScaleMin() const { return scaleMin_; }
  float& ScaleMax() { return scaleMax_; }
  float ScaleMax() const { return scaleMax_; }
  DS_ImageFileLink& Picture() { return picture_; }
  const DS_ImageFileLink& Picture() const { return picture_; }
  DS_ImageFileLink& Overlay() { return overlay_; }
  const DS_ImageFileLink& Overlay() const { return overlay_; }
  int32_t& SheetFrames() { return sheetFrames_; }
  int32_t SheetFrames() const { return sheetFrames_; }
  float& SheetRate() { return sheetRate_; }
  float SheetRate() const { return sheetRate_; }
  bool& SheetAnimated() { return sheetAnimated_; }
  bool SheetAnimated() const { return sheetAnimated_; }
  int32_t& PictureSource() { return pictureSource_; }
  int32_t PictureSource() const { return pictureSource_; }
  MediaParamT<int32_t>& FlipVertical() { return flipVertical_; }
  const MediaParamT<int32_t>& FlipVertical() const { return flipVertical_; }
  MediaParamT<int32_t>& FlipHorizontal() { return flipHorizontal_; }
  const MediaParamT<int32_t>& FlipHorizontal() const { return flipHorizontal_; }
  MediaParamT<int32_t>& FrameLocked() { return frameLocked_; }
  const MediaParamT<int32_t>& FrameLocked() const { return frameLocked_; }
  std::vector<EmbeddedFile>& LegacyFrames() { return legacyFrames_; }
  EmbeddedFile& LegacyOverlay() { return legacyOverlay_; }
  std::vector<float>& LegacyFrameDelays() { return legacyDelays_; }
  int32_t ReservedInt() const { return reservedInt_; }
  float ReservedFloat() const { return reservedFloat_; }

 private:
  MediaParamT<uint32_t> count_{1};
  MediaParamT<uint32_t> size_{64};
  UINTSclaleTo<unsigned char> transparency_;
  MediaParamT<int32_t> blend_{0};
  MediaColor colour_{0xFFFFFF};
  float twinkleRate_ = 0;
  float phaseMin_ = 0, phaseMax_ = 1;
  float scaleMin_ = 1, scaleMax_ = 1;
  DS_ImageFileLink picture_;
  DS_ImageFileLink overlay_;
  int32_t reservedInt_ = 1;  // stored and copied, no behaviour
  float reservedFloat_ = 0;  // stored and copied, no behaviour
  int32_t sheetFrames_ = 1;
  float sheetRate_ = 0;
  bool sheetAnimated_ = false;
  int32_t pictureSource_ = 0;
  MediaParamT<int32_t> flipVertical_{0};
  MediaParamT<int32_t> flipHorizontal_{0};
  MediaParamT<int32_t> frameLocked_{0};
  std::vector<EmbeddedFile> legacyFrames_;
  EmbeddedFile legacyOverlay_;
  std::vector<float> legacyDelays_;
};

}  // namespace gd
