#pragma once
// Flowing sprites and rain.
//
// DS_FlowConstructor: sprites travelling in one direction across the area,
// each at its own scale of the speed, with a random sideways component that
// may change at random moments. A sprite leaving the area re-enters on the
// opposite side when the area spans the whole picture in that direction and
// bounces off the edge otherwise.
//
// DS_RainConstructor: a flow whose sprites fade in and out and re-appear at a
// new random place each time they have faded out, turned a further 270°.

#include <cstdint>
#include <memory>

#include "params/Controllers.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"
#include "platform/renderer/D3DXMath.h"
#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_FlowConstructor : public StoredWithClone<DS_FlowConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FlowConstructor";
  static constexpr uint32_t kVersion = 3;

  // How the sprite axes follow the motion.
  enum Orientation : int32_t {
    Upright = 0,       // axes stay (1,0,0) and (0,1,0)
    Turned = 1,        // axes turned with the direction of travel
    MirrorSideways = 2,  // mirrored while travelling left
    MirrorUpDown = 3,    // mirrored while travelling up
  };

  DS_FlowConstructor();
  DS_FlowConstructor(const DS_FlowConstructor& other);
  ~DS_FlowConstructor() override;

  template <class F>
  void Fields(F& f) {
    f.Param("angle", angle_, Placement::Set);
    f.Param("sideways", sideways_, Placement::Set);
    f.Param("changeRate", changeRate_, Placement::Set);
    f.Float("travelSpeed", speed_);
    if (f.Version() == 2) {
      // Version 2 kept only whether the sprites turn with their motion.
      int32_t turned = orientation_.Value();
      f.Int("turned", turned);
      orientation_.Store(turned != 0 ? Turned : Upright);
    } else if (f.Since(3)) {
      f.Param("orientation", orientation_);
    }
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;

  MediaParamT<uint32_t>& Angle() { return angle_; }
  MediaFloat<unsigned int>& Sideways() { return sideways_; }
  MediaFloat<unsigned int>& ChangeRate() { return changeRate_; }
  // Pixels per clock second along the direction. The direction vectors take
  // a new speed at the next change of the angle, and in every copy.
  float& TravelSpeed() { return speed_; }
  MediaParamT<int32_t>& Orientation() { return orientation_; }
  const D3DXVECTOR4& Motion() const { return motion_; }
  const D3DXVECTOR4& Across() const { return across_; }
  const D3DXMATRIX& Direction() const { return direction_; }

 protected:
  // The sprite axes at InitSprite, from the orientation.
  void SetAxes(Sprite& sprite) const;

 private:
  void OnAngle(uint32_t angle);

  MediaParamT<uint32_t> angle_{0};
  MediaFloat<unsigned int> sideways_;
  MediaFloat<unsigned int> changeRate_;
  float speed_ = 0;
  MediaParamT<int32_t> orientation_{Upright};
  D3DXVECTOR4 motion_;
  D3DXVECTOR4 across_;
  D3DXMATRIX direction_;
  ControlSet<DS_FlowConstructor> controls_{this};
};

class DS_RainConstructor : public StoredWithClone<DS_RainConstructor, DS_FlowConstructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_RainConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_RainConstructor();
  DS_RainConstructor(const DS_RainConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_FlowConstructor>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;

 private:
  D3DXMATRIX tilt_;  // a further 270° turn of the sprite axes
};

}  // namespace gd
