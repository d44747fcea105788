#pragma once
// DS_GodRayConstructor: slanted shafts of light as tall as the picture,
// swaying sideways and fading in and out. The tilt (degrees) shears each
// ray: 90 or 270 stand it upright, other tilts lean its top sideways.
//
// Stored part (version 1): tilt (i32), then the sprite part.

#include <cstdint>
#include <memory>

#include "params/MediaParamT.h"
#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_GodRayConstructor : public StoredWithClone<DS_GodRayConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_GodRayConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_GodRayConstructor() = default;
  DS_GodRayConstructor(const DS_GodRayConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Param("tilt", tilt_);
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;

  MediaParamT<uint32_t>& Tilt() { return tilt_; }
  const MediaParamT<uint32_t>& Tilt() const { return tilt_; }

 private:
  // Half width from the size (no random scale), half height from the
  // picture height, and the up axis sheared by the tilt.
  void ShapeRay(Sprite& sprite) const;

  MediaParamT<uint32_t> tilt_{80};
};

}  // namespace gd
