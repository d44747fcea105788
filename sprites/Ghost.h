#pragma once
// DS_GhostConstructor: a fish (sprites/Fish.h) that fades in and out with
// its phase and reappears somewhere else each time it has faded out.
//
// Stored part (version 1): no fields of its own, then the fish part.

#include <cstdint>
#include <memory>

#include "sprites/Fish.h"

namespace gd {

class DS_GhostConstructor : public StoredWithClone<DS_GhostConstructor, DS_FishConstructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_GhostConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_GhostConstructor();
  DS_GhostConstructor(const DS_GhostConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_FishConstructor>(*this);
  }

  void InitSprite(Sprite& sprite) override;
  void MoveSprite(Sprite& sprite) override;
};

}  // namespace gd
