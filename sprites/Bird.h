#pragma once
// DS_BirdConstructor: a fish (sprites/Fish.h) that keeps a brisk horizontal
// pace, never below 70 % of speed x, and a slow vertical speed turned into
// one near 70 % of speed y pointing down the screen.
//
// Stored part (version 1): no fields of its own, then the fish part.

#include <cstdint>
#include <memory>

#include "sprites/Fish.h"

namespace gd {

class DS_BirdConstructor : public StoredWithClone<DS_BirdConstructor, DS_FishConstructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_BirdConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_BirdConstructor() = default;
  DS_BirdConstructor(const DS_BirdConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_FishConstructor>(*this);
  }

  void MoveSprite(Sprite& sprite) override;
};

}  // namespace gd
