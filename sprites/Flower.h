#pragma once
// DS_FlowerConstructor: a static object that sways about its foot, the
// middle of its quad's lower edge. The lean follows sin(clock), so all
// flowers of one object sway in step, by up to `sway` degrees.
//
// Stored part (version 1): sway (f32), then the static object's part.

#include <cstdint>
#include <memory>

#include "sprites/StaticObject.h"

namespace gd {

class DS_FlowerConstructor : public StoredWithClone<DS_FlowerConstructor, DS_StatObjConstructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FlowerConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_FlowerConstructor() = default;
  DS_FlowerConstructor(const DS_FlowerConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Float("sway", sway_);
    f.template Section<DS_StatObjConstructor>(*this);
  }

  // Leans the sprite's up axis and moves its centre so the foot stays put.
  void MoveSprite(Sprite& sprite) override;

  float& Sway() { return sway_; }
  float Sway() const { return sway_; }

 private:
  float sway_ = 1.5f;    // the largest lean, degrees
  [[maybe_unused]] int32_t reserved_ = 0;  // copied, never stored, no behaviour
};

}  // namespace gd
