#pragma once
// DS_StatObjConstructor: one picture placed at a chosen centre, size and
// rotation — a torch, a candle, a pair of blinking eyes. It does not move; it
// lives through its picture's sheet or multi-frame animation. Its runtime
// object is an outline candidate, and the placement's edges follow the
// sprite: InitSprite writes the bounding box of the rotated quad into them.
//
// Stored part (version 2): placement (left, right, top, bottom, centre x,
// centre y), angle, and in version 1 the flips (which later moved to the
// sprite part), then the sprite part.

#include <cstdint>
#include <memory>

#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "platform/renderer/D3DXMath.h"
#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_StatObjConstructor : public StoredWithClone<DS_StatObjConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_StatObjConstructor";
  static constexpr uint32_t kVersion = 2;

  // Centred on the current picture.
  DS_StatObjConstructor();
  DS_StatObjConstructor(const DS_StatObjConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Rect("placement", placement_);
    f.Param("angle", angle_);
    if (f.Version() < 2) {
      f.Param("flipVertical", FlipVertical());
      f.Param("flipHorizontal", FlipHorizontal());
    }
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  // The sprite array, marked as an outline candidate.
  std::unique_ptr<DS_ABObj> CreateObject() override;
  // The placement's edges.
  AreaRect GetArea() const override;
  // Whether the window point, mapped into the picture, lies within the
  // placement's edges.
  bool HitTest(float x, float y) const override;
  // Places the sprite at the centre, sizes, colours and rotates it, and
  // writes its bounding box into the placement's edges.
  void InitSprite(Sprite& sprite) override;

  MediaRectangle& Placement() { return placement_; }
  const MediaRectangle& Placement() const { return placement_; }
  MediaParamT<uint32_t>& Angle() { return angle_; }
  const MediaParamT<uint32_t>& Angle() const { return angle_; }
  // Rotation about z by −angle (counter-clockwise on screen), set by InitSprite.
  const D3DXMATRIX& Rotation() const { return rotation_; }

 private:
  MediaRectangle placement_;
  MediaParamT<uint32_t> angle_{0};
  D3DXMATRIX rotation_;
};

}  // namespace gd
