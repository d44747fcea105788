#pragma once
// DS_FishConstructor: creatures that wander about the area at random speeds
// and face the way they swim (a negative half width mirrors the picture).
// They swim out of the area sideways and come back facing the other way,
// bounce off its top and bottom, and may change speed once a second of play
// time (not of the clock, so the clock speed does not change how often).
// Birds and ghosts (sprites/Bird.h, sprites/Ghost.h) derive from it.
//
// Stored part (version 1): speed x, speed y (f32, the largest speeds in
// pixels per clock second), then the sprite part.

#include <cstdint>
#include <memory>

#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_FishConstructor : public StoredWithClone<DS_FishConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FishConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_FishConstructor() = default;
  DS_FishConstructor(const DS_FishConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Float("speedX", speedX_);
    f.Float("speedY", speedY_);
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;
  // Speed changes are timed on play time.
  void RebaseSprite(Sprite& sprite, float shift) override { sprite.lastEvent -= shift; }

  float& SpeedX() { return speedX_; }
  float SpeedX() const { return speedX_; }
  float& SpeedY() { return speedY_; }
  float SpeedY() const { return speedY_; }

 private:
  float speedX_ = 80.0f;
  float speedY_ = 50.0f;
};

}  // namespace gd
