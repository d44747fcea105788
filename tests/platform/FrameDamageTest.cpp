// The damage between two frames' lists of draws: the bounds of the draws the
// in-order matching leaves out, and their rectangles joined.

#include <gtest/gtest.h>

#include "platform/renderer/FrameDamage.h"

namespace gd {
namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

DrawRecord Draw(uint64_t signature, LONG x) {
  return DrawRecord{signature, RECT{x, 0, x + 10, 10}};
}

TEST(FrameDamageTest, OnlyTheDrawsLeftUnmatchedInOrderAreDamaged) {
  const RECT whole{0, 0, 1000, 10};
  struct Case {
    const char* what;
    std::vector<DrawRecord> before, after;
    std::vector<LONG> damagedAt;  // left edges of the bounds answered, in order
  } cases[] = {
      {"the same list", {Draw(1, 0), Draw(2, 20)}, {Draw(1, 0), Draw(2, 20)}, {}},
      {"a draw moved: old and new bounds", {Draw(1, 0), Draw(2, 20)}, {Draw(1, 0), Draw(2, 40)}, {20, 40}},
      {"a draw added in the middle", {Draw(1, 0), Draw(3, 60)}, {Draw(1, 0), Draw(2, 20), Draw(3, 60)}, {20}},
      {"a draw removed", {Draw(1, 0), Draw(2, 20), Draw(3, 60)}, {Draw(1, 0), Draw(3, 60)}, {20}},
      // Two draws swapped: each pixel under both is drawn in another order.
      {"two draws swapped", {Draw(1, 0), Draw(2, 20)}, {Draw(2, 20), Draw(1, 0)}, {0, 0}},
      {"a changed signature at the same place", {Draw(1, 0)}, {Draw(9, 0)}, {0, 0}},
      {"from nothing", {}, {Draw(1, 0)}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<RECT> damage = UnmatchedBounds(c.before, c.after, whole);
    ASSERT_EQ(damage.size(), c.damagedAt.size()) << c.what;
    for (size_t i = 0; i < damage.size(); ++i) EXPECT_EQ(damage[i].left, c.damagedAt[i]) << c.what;
  }
}

TEST(FrameDamageTest, ListsTooLongToMatchDamageEverything) {
  const RECT whole{0, 0, 1000, 10};
  std::vector<DrawRecord> before, after;
  for (uint64_t i = 0; i < 100; ++i) before.push_back(Draw(i, 0)), after.push_back(Draw(i + 1000, 0));
  const auto damage = UnmatchedBounds(before, after, whole, 100);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(Same(damage[0], whole));
}

TEST(FrameDamageTest, RectanglesGrowToWholeGridCells) {
  struct Case {
    const char* what;
    RECT rect, snapped;
  } cases[] = {
      {"inside one cell", RECT{70, 5, 80, 60}, RECT{64, 0, 128, 64}},
      {"already on the grid", RECT{64, 128, 192, 256}, RECT{64, 128, 192, 256}},
      {"across cell edges", RECT{63, 127, 65, 129}, RECT{0, 64, 128, 192}},
      {"left of and above the corner", RECT{-1, -65, 1, -64}, RECT{-64, -128, 64, -64}},
      {"empty stays empty", RECT{70, 5, 70, 60}, RECT{70, 5, 70, 60}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(SnappedToGrid(c.rect, 64), c.snapped)) << c.what;
}

TEST(FrameDamageTest, RectanglesAreClippedJoinedWhereTheyOverlapAndCappedInNumber) {
  const RECT clip{0, 0, 100, 100};
  // Overlapping ones become their box, which may then meet a third.
  auto joined =
      MergedRects({RECT{0, 0, 10, 10}, RECT{5, 5, 20, 20}, RECT{19, 0, 30, 3}, RECT{50, 50, 60, 60}}, clip, 8);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_TRUE(Same(joined[0], RECT{0, 0, 30, 20}));
  EXPECT_TRUE(Same(joined[1], RECT{50, 50, 60, 60}));
  // Outside the clip nothing is left; across it, the part inside.
  joined = MergedRects({RECT{200, 0, 300, 10}, RECT{90, 90, 150, 150}, RECT{5, 5, 5, 9}}, clip, 8);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_TRUE(Same(joined[0], RECT{90, 90, 100, 100}));
  // Too many: the pair whose box grows least is joined first.
  joined = MergedRects({RECT{0, 0, 2, 2}, RECT{3, 0, 5, 2}, RECT{90, 90, 92, 92}}, clip, 2);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_TRUE(Same(joined[0], RECT{0, 0, 5, 2}));
  EXPECT_EQ(TotalArea(joined), 10 + 4);
}

TEST(FrameDamageTest, ABackBufferOlderThanTheFrameShownMissesTheChangesOfEveryFrameSince) {
  const RECT now{0, 0, 10, 10}, last{20, 0, 30, 10}, beforeLast{40, 0, 50, 10};
  const std::vector<std::vector<RECT>> shown = {{last}, {beforeLast}};
  const std::vector<std::vector<RECT>> wholeBeforeLast = {{last}, {}};
  struct Case {
    const char* what;
    const std::vector<std::vector<RECT>>& before;
    int age;
    std::vector<LONG> missedAt;  // left edges answered, in order; none: all of it
  } cases[] = {
      {"unknown", shown, 0, {}},
      {"the frame shown last", shown, 1, {0}},
      {"the one before", shown, 2, {0, 20}},
      {"two before", shown, 3, {0, 20, 40}},
      {"older than the frames kept", shown, 4, {}},
      {"a whole frame since", wholeBeforeLast, 3, {}},
      {"a whole frame before the age", wholeBeforeLast, 2, {0, 20}},
  };
  for (const Case& c : cases) {
    const std::vector<RECT> missed = ChangesSince(std::span(&now, 1), c.before, c.age);
    ASSERT_EQ(missed.size(), c.missedAt.size()) << c.what;
    for (size_t i = 0; i < missed.size(); ++i) EXPECT_EQ(missed[i].left, c.missedAt[i]) << c.what;
  }
}

}  // namespace
}  // namespace gd
