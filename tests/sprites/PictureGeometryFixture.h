#pragma once
// Motion tests of sprite variants: a picture size for the descriptions'
// areas (restored afterwards, it is process-wide), and rand() seeded so that
// the next draw is odd or even, for the variants' coin tosses.

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/RenderContext.h"

namespace gd::testing_sprites {

class PictureGeometryTest : public testing::Test {
 public:
  static constexpr int32_t kWidth = 400;
  static constexpr int32_t kHeight = 300;

 protected:
  void SetUp() override {
    saved_ = Geometry();
    Geometry().pictureWidth = kWidth;
    Geometry().pictureHeight = kHeight;
  }
  void TearDown() override { Geometry() = saved_; }

  // Seeds rand() so that its next value is odd (or even).
  static void SeedNextRand(bool odd) {
    for (unsigned seed = 1;; ++seed) {
      std::srand(seed);
      if (((Rand() & 1) != 0) == odd) {
        std::srand(seed);
        return;
      }
    }
  }

 private:
  SceneGeometry saved_;
};

}  // namespace gd::testing_sprites
