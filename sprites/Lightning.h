#pragma once
// DS_LightingConstructor: lightning bolts that flash, fade out within a
// sixth of a clock second, may flicker back, and after a dark pause strike
// again at a new place with a new slant and side. Additive by default; the
// twinkle fields have no effect here.
//
// Stored part (version 1): no fields of its own, then the sprite part.

#include <cstdint>
#include <memory>

#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_LightingConstructor : public StoredWithClone<DS_LightingConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_LightingConstructor";
  static constexpr uint32_t kVersion = 1;

  // How fast a bolt fades, in phase per clock second.
  static constexpr float kFadeRate = 6.0f;
  // How often a showing bolt may flicker back, and a dark one may strike.
  static constexpr float kFlickerPeriod = 0.15f;
  static constexpr float kStrikePeriod = 1.0f;

  DS_LightingConstructor();
  DS_LightingConstructor(const DS_LightingConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;
};

}  // namespace gd
