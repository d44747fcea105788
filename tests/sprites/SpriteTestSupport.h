#pragma once
// Helpers for sprite tests: writing a description to bytes and reading it
// back through the object registry, and a plain sprite variant whose sprites
// stay where a test puts them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/ResourceBuffer.h"
#include "host/SceneClasses.h"
#include "runtime/Registries.h"
#include "tests/support/StoredItems.h"
#include "sprites/BaseSpriteProp.h"

namespace gd::testing_sprites {

using Bytes = test_items::Bytes;

inline Bytes WriteObject(const DS_IOF_Item& item) { return test_items::WriteItem(item); }

// Reads one object description by its stored class name; the whole input
// must be consumed.
inline std::unique_ptr<DS_ABObj_Constructor> ReadObject(const Bytes& bytes) {
  RegisterSceneClasses();
  return test_items::ReadWhole(ObjectRegistry(), bytes);
}

template <class T>
std::unique_ptr<T> ReadAs(const Bytes& bytes) {
  return test_items::ReadAs<T>(ReadObject(bytes));
}

// A sprite variant that places every new sprite at a fixed point, counts its
// calls and does not move its sprites.
class PlacedSprites : public StoredWithClone<PlacedSprites, DS_BaseSpriteProp> {
 public:
  static constexpr std::u16string_view kClassName = u"TestPlacedSprites";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    f.Float("x", x);
    f.Float("y", y);
    f.template Section<DS_BaseSpriteProp>(*this);
  }

  void InitSprite(Sprite& sprite) override {
    ++inits;
    sprite.position = {x, y, 0};
    SizeSprite(static_cast<float>(Size().Value()), sprite);
    ColourSprite(*this, sprite);
  }
  void MoveSprite(Sprite& sprite) override {
    ++moves;
    sprite.position.x += shift;
  }

  float x = 0, y = 0;
  float shift = 0;  // added to x on every move
  int inits = 0, moves = 0;
};

}  // namespace gd::testing_sprites
