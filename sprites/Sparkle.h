#pragma once
// DS_SparkleConstructor: twinkling stars that drift slowly and pulse in size
// with their phase. A sparkle fading below the phase minimum starts again at
// a new place; sparkles have no edge handling and may drift off the picture.
//
// Stored part (version 1): no fields of its own, then the sprite part.

#include <cstdint>
#include <memory>

#include "sprites/BaseSpriteProp.h"

namespace gd {

class DS_SparkleConstructor : public StoredWithClone<DS_SparkleConstructor, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_SparkleConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_SparkleConstructor();
  DS_SparkleConstructor(const DS_SparkleConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;
};

}  // namespace gd
