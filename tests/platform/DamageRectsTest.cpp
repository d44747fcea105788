// A frame's damage as the window system takes it: clipped to the window,
// near rectangles joined where one copy costs less than two, and rows
// counted from the bottom.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/renderer/DamageRects.h"

namespace gd {

using Rect = GlContext::Rect;

// Where the test framework finds them for a rectangle, this file's own.
static bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
static void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

TEST(DamageRectsTest, DamageIsClippedToTheWindowAndWhatMissesItIsLeftOut) {
  struct Case {
    const char* what;
    Rect damage;
    std::vector<Rect> clipped;
  };
  const Case cases[] = {
      {"inside", {10, 20, 30, 40}, {{10, 20, 30, 40}}},
      {"over the top left corner", {-5, -10, 20, 30}, {{0, 0, 15, 20}}},
      {"over the bottom right corner", {90, 70, 50, 50}, {{90, 70, 10, 10}}},
      {"the whole window and more", {-100, -100, 1000, 1000}, {{0, 0, 100, 80}}},
      {"right of the window", {100, 0, 10, 10}, {}},
      {"above the window", {0, -10, 10, 10}, {}},
      {"empty", {10, 10, 0, 5}, {}},
      {"of a negative size", {50, 50, -20, 10}, {}},
      {"reaching beyond what an int holds", {INT_MAX - 5, 10, INT_MAX, 10}, {}},
      {"from far left to beyond what an int holds", {INT_MIN + 1, 10, INT_MAX, 10}, {}},
      {"wider than an int from inside", {50, 10, INT_MAX, 10}, {{50, 10, 50, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClipDamage(std::span(&c.damage, 1), 100, 80), c.clipped);
  }
}

TEST(DamageRectsTest, RectanglesAreJoinedOnlyWhereOneCopyCostsNoMoreThanTwo) {
  constexpr long long kPerCopy = 100;
  struct Case {
    const char* what;
    std::vector<Rect> damage;
    std::vector<Rect> joined;
  };
  const Case cases[] = {
      {"side by side", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
      {"one inside the other", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
      {"a gap the cost of a copy covers", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {{0, 0, 30, 10}}},
      {"far apart", {{0, 0, 10, 10}, {500, 500, 10, 10}}, {{0, 0, 10, 10}, {500, 500, 10, 10}}},
      // Two strips crossing at a corner: their box would be almost all the window.
      {"crossing strips", {{0, 0, 1000, 10}, {0, 0, 10, 1000}}, {{0, 0, 1000, 10}, {0, 0, 10, 1000}}},
      // The first two alone are not worth joining, but once the first has
      // grown by the third, the second is worth joining with it.
      {"a join making another worth it", {{0, 0, 10, 10}, {40, 0, 10, 10}, {10, 0, 30, 10}}, {{0, 0, 50, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rect> rects = c.damage;
    JoinDamage(rects, kPerCopy);
    EXPECT_EQ(rects, c.joined);
  }
}

TEST(DamageRectsTest, RowsAreCountedFromTheBottomEdge) {
  EXPECT_EQ(FlipToGl({5, 0, 10, 20}, 100), (Rect{5, 80, 10, 20}));
  EXPECT_EQ(FlipToGl({5, 80, 10, 20}, 100), (Rect{5, 0, 10, 20}));
  EXPECT_EQ(FlipToGl({0, 0, 50, 100}, 100), (Rect{0, 0, 50, 100}));
}

}  // namespace
}  // namespace gd
