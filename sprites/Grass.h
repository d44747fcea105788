#pragma once
// DS_GrassConstructor: a stream of grass blades standing on the bottom edge
// of the area, each swaying about its foot in a wave that travels along the
// layer: blades close together sway nearly in step, blades a picture width
// apart a full wave apart. Half of the blades are mirrored. Blades are not
// integrated or twinkled and keep the colour they were made with.
//
// Stored part (version 1): sway (f32, the largest lean in degrees), then the
// sprite part.

#include <cstdint>
#include <memory>

#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_GrassConstructor : public StoredWithClone<DS_GrassConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_GrassConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_GrassConstructor() = default;
  DS_GrassConstructor(const DS_GrassConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Float("sway", sway_);
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  // Stands the blade at a random place on the area's bottom edge.
  void InitSprite(Sprite& sprite) override;
  // Leans the blade about its foot.
  void MoveSprite(Sprite& sprite) override;

  float& Sway() { return sway_; }
  float Sway() const { return sway_; }

 private:
  float sway_ = 3.0f;  // the largest lean of a blade, degrees
};

}  // namespace gd
