#pragma once
// DS_PatternBrush: a picture, still or animated, laid over the layer picture
// as a tiled pattern that can be zoomed, shifted, turned and mirrored; its
// effect combines it with the background. DS_PatternBrushC is the same
// effect under a second stored class name.

#include <cstdint>
#include <memory>

#include "document/ResourceManager.h"
#include "effects/FxConstructor.h"

namespace gd {

class DS_PatternBrush : public StoredWithClone<DS_PatternBrush, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_PatternBrush";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 78;

  DS_PatternBrush();
  DS_PatternBrush(const DS_PatternBrush& other);

  template <class F>
  void Fields(F& f) {
    f.Link("pattern", pattern_);
    f.Param("flipVertical", flipVertical_);
    f.Param("flipHorizontal", flipHorizontal_);
    f.Param("angle", angle_);
    f.Param("zoom", zoom_, Placement::Set);
    f.Param("offsetX", offsetX_, Placement::Set);
    f.Param("offsetY", offsetY_, Placement::Set);
    f.template Section<DS_FX_Constructor>(*this);
  }

  // Loads the pattern: an animated library picture when its path ends in
  // ".dll" (in any case), otherwise a picture of the document.
  void LoadResources(IDirect3DTexture9* mask) override;
  // Steps the animated pattern's frame by its frame times on the effect clock.
  void Advance(float time) override;
  // Draws nothing at all while no pattern is loaded.
  void Render(DS_2D_Light& layer) override;

  DS_ImageFileLink& Pattern() { return pattern_; }
  MediaParamT<int32_t>& FlipVertical() { return flipVertical_; }
  MediaParamT<int32_t>& FlipHorizontal() { return flipHorizontal_; }
  MediaParamT<uint32_t>& Angle() { return angle_; }
  UINTSclaleTo<float>& Zoom() { return zoom_; }
  UINTSclaleTo<float>& OffsetX() { return offsetX_; }
  UINTSclaleTo<float>& OffsetY() { return offsetY_; }
  const ImageEntry& Frames() const { return frames_; }
  int32_t FrameIndex() const { return frameIndex_; }

 private:
  DS_ImageFileLink pattern_;
  MediaParamT<int32_t> flipVertical_{0};
  MediaParamT<int32_t> flipHorizontal_{0};
  MediaParamT<uint32_t> angle_{0};
  UINTSclaleTo<float> zoom_;
  UINTSclaleTo<float> offsetX_;
  UINTSclaleTo<float> offsetY_;
  ImageEntry frames_;
  int32_t frameIndex_ = 0;
  float lastSwitch_ = 0;
};

class DS_PatternBrushC : public Stored<DS_PatternBrushC, DS_PatternBrush> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_PatternBrushC";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_PatternBrush>(*this);
  }
  // The copy is a plain pattern brush, which draws the same.
};

}  // namespace gd
