/*
 * Feeds sequences of button presses to a new DoubleClick each and checks after every press whether
 * it completed a double click.
 */
#include <gtest/gtest.h>

#include "desktop/icons/DoubleClick.h"

namespace gd {
namespace {

TEST(DoubleClick, SecondPressOfTheSameButtonSoonAndNearby) {
  struct Press {
    int x, y, button;
    unsigned long time;
    bool doubleClick;
  };
  // 300 ms and a shift of (1, 2) pass; 401 ms or 5 pixels don't. A completed pair is used up, so
  // the third quick press only starts another. In the last row the 32-bit difference is 0x140, or
  // 320 ms.
  const std::vector<std::vector<Press>> sequences = {
      {{10, 10, 1, 1000, false}, {11, 12, 1, 1300, true}},
      {{10, 10, 1, 1000, false}, {10, 10, 1, 1401, false}},             // too late
      {{10, 10, 1, 1000, false}, {15, 10, 1, 1100, false}},             // too far
      {{10, 10, 1, 1000, false}, {10, 10, 3, 1100, false}},             // another button
      {{10, 10, 1, 1000, false}, {10, 10, 1, 1100, true}, {10, 10, 1, 1200, false}, {10, 10, 1, 1300, true}},
      {{10, 10, 1, 1000, false}, {10, 10, 1, 1500, false}, {10, 10, 1, 1600, true}},  // a late press starts over
      {{10, 10, 1, 0xFFFFFF00ul, false}, {10, 10, 1, 0x40ul, true}},  // across the server clock's wrap
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    DoubleClick clicks;
    for (size_t i = 0; i < sequences[s].size(); ++i) {
      const Press& p = sequences[s][i];
      EXPECT_EQ(clicks.Press(p.x, p.y, p.button, p.time), p.doubleClick) << "sequence " << s << ", press " << i;
    }
  }
}

}  // namespace
}  // namespace gd
