#pragma once
// DS_FogConstructor: fog puffs that drift slowly, turn a little every frame,
// pulse between the phase bounds and turn back when their centre leaves the
// area.
//
// Stored part (version 1): drift x, drift y (f32, the largest speeds in
// pixels per clock second), then the sprite part.

#include <cstdint>
#include <memory>

#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_FogConstructor : public StoredWithClone<DS_FogConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FogConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_FogConstructor();
  DS_FogConstructor(const DS_FogConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Float("driftX", driftX_);
    f.Float("driftY", driftY_);
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;

  float& DriftX() { return driftX_; }
  float DriftX() const { return driftX_; }
  float& DriftY() { return driftY_; }
  float DriftY() const { return driftY_; }

 private:
  float driftX_ = 40.0f;
  float driftY_ = 40.0f;
};

}  // namespace gd
