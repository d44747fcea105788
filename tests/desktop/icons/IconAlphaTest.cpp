#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/WallpaperPlayer.h"

namespace gd {
namespace {

TEST(RepairIconAlpha, DrawnPixelsWithoutAlphaBecomeOpaqueOthersKeepTheirAlpha) {
  struct Case {
    uint8_t b, g, r, a;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 0, 0},        // the background colour stays clear
      {2, 1, 1, 0, 255},      // drawn, no alpha: opaque
      {1, 1, 2, 0, 255},      // red differs from the background
      {0, 0, 0, 0, 255},      // black is drawn, not background
      {255, 255, 255, 0, 255},
      {9, 9, 9, 128, 128},    // already carries alpha
      {1, 1, 1, 77, 77},      // background colour with alpha is left alone
  };
  IconBitmap bitmap{static_cast<int>(cases.size()), 1, {}};
  for (const Case& c : cases) bitmap.pixels.insert(bitmap.pixels.end(), {c.b, c.g, c.r, c.a});
  RepairIconAlpha(bitmap, IconArea{0, 0, bitmap.width - 1, 0});
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(bitmap.pixels[i * 4 + 3], cases[i].expected) << "pixel " << i;
    EXPECT_EQ(bitmap.pixels[i * 4 + 0], cases[i].b) << "colour unchanged, pixel " << i;
  }
}

// Which pixels of a 4 × 3 image of drawn pixels without alpha become opaque
// for an icon area: only rows top..bottom, only columns 0..right.
TEST(RepairIconAlpha, VisitsOnlyTheIconAreasRowsAndColumnsFromTheLeftEdge) {
  struct Case {
    IconArea area;
    std::vector<std::string> opaque;  // rows top to bottom, '#' opaque
  };
  const std::vector<Case> cases = {
      {{0, 0, 3, 2}, {"####", "####", "####"}},
      {{0, 1, 1, 1}, {"....", "##..", "...."}},
      {{2, 0, 0, 0}, {"#...", "....", "...."}},        // the left edge is not a bound
      {{0, -5, 99, 99}, {"####", "####", "####"}},     // clipped to the image
      {{0, 2, 3, 5}, {"....", "....", "####"}},
      {{0, 3, 3, 2}, {"....", "....", "...."}},        // nothing shown: top below bottom
      {{0, 0, -1, 2}, {"....", "....", "...."}},       // right edge left of the image
  };
  for (const Case& c : cases) {
    IconBitmap bitmap{4, 3, std::vector<uint8_t>(4 * 3 * 4, 0)};
    for (size_t i = 0; i < bitmap.pixels.size(); i += 4) bitmap.pixels[i] = 200;  // blue, no alpha
    RepairIconAlpha(bitmap, c.area);
    for (int y = 0; y < 3; ++y) {
      std::string row;
      for (int x = 0; x < 4; ++x) row += bitmap.pixels[static_cast<size_t>((y * 4 + x) * 4 + 3)] == 255 ? '#' : '.';
      EXPECT_EQ(row, c.opaque[static_cast<size_t>(y)])
          << "area top " << c.area.top << " right " << c.area.right << " bottom " << c.area.bottom << ", row " << y;
    }
  }
}

}  // namespace
}  // namespace gd
