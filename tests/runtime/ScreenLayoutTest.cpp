// Where the frame goes on the monitors: the back buffer's size and the
// copies for a layout of monitors, the span setting and the picture position,
// and which copies land on a monitor of a scene of its own.

#include <gtest/gtest.h>

#include "runtime/ScreenLayout.h"

namespace gd {
namespace {

// Runs LayoutScreens over a table of monitor layouts and compares the back buffer size, the clear
// flag and the copies, in order, with the expected ScreenLayout. An expected value of {} is a
// default layout with no copies, which stands for the plain frame. Sources are rectangles in the
// frame, and destinations are rectangles in the window.
struct Case {
  const char* name;
  std::vector<RECT> monitors;
  int windowWidth, windowHeight;
  bool span;
  PicturePosition mode;
  ScreenLayout expected;
};

// Both parameters are RECTs, so swapping them would still compile; the source comes first.
PresentCopy Copy(RECT source, RECT destination) {
  return PresentCopy{source, destination};
}

TEST(ScreenLayoutTest, LaysTheFrameOutOnTheMonitors) {
  const RECT left{0, 0, 1920, 1080}, right{1920, 0, 3840, 1080};
  const RECT whole1080{0, 0, 1920, 1080};
  // In the cases with copies the frame takes the first monitor's size. For Fill, a 1000 × 1000
  // monitor needs a square source: 1080 wide, starting at (1920 - 1080) / 2 = 420. For Fit, the
  // whole frame becomes 1000 wide and 1000 × 1080 / 1920 = 562.5 high, so it covers rows 218 to
  // 781. The tall frame on the wide monitor comes to 607.5 columns, placed from 1080 + 656 = 1736
  // to 2344. The clear flag, last in each layout, is true where the copies leave part of the
  // window uncovered, such as below a shorter monitor.
  const Case cases[] = {
      {"one monitor over the window: the plain frame", {whole1080}, 1920, 1080, false, Fit, {}},
      {"no monitor known: the plain frame", {}, 1920, 1080, false, Fit, {}},
      {"span: one frame over both", {left, right}, 3840, 1080, true, Fit, {}},
      {"two alike side by side: the frame once per monitor",
       {left, right},
       3840,
       1080,
       false,
       Fit,
       {1920, 1080, {Copy(whole1080, left), Copy(whole1080, right)}, false}},
      {"clones show one rectangle: one copy, the plain frame",
       {whole1080, whole1080},
       1920,
       1080,
       false,
       Fit,
       {}},
      {"a smaller monitor of the same shape: scaled down",
       {left, RECT{1920, 0, 3200, 720}},
       3200,
       1080,
       false,
       Fit,
       {1920, 1080, {Copy(whole1080, left), Copy(whole1080, RECT{1920, 0, 3200, 720})}, true}},
      {"a square monitor, Fill: the frame's middle cropped",
       {left, RECT{1920, 0, 2920, 1000}},
       2920,
       1080,
       false,
       Fill,
       {1920,
        1080,
        {Copy(whole1080, left), Copy(RECT{420, 0, 1500, 1080}, RECT{1920, 0, 2920, 1000})},
        true}},
      {"a square monitor, Fit: the whole frame with bars above and below",
       {left, RECT{1920, 0, 2920, 1000}},
       2920,
       1080,
       false,
       Fit,
       {1920, 1080, {Copy(whole1080, left), Copy(whole1080, RECT{1920, 218, 2920, 781})}, true}},
      {"a turned monitor first, Fit: a tall frame, with bars at the sides of the wide monitor",
       {RECT{0, 0, 1080, 1920}, RECT{1080, 0, 3000, 1080}},
       3000,
       1920,
       false,
       Fit,
       {1080,
        1920,
        {Copy(RECT{0, 0, 1080, 1920}, RECT{0, 0, 1080, 1920}),
         Copy(RECT{0, 0, 1080, 1920}, RECT{1736, 0, 2344, 1080})},
        true}},
      {"a square monitor, Stretch: the whole frame squeezed",
       {left, RECT{1920, 0, 2920, 1000}},
       2920,
       1080,
       false,
       Stretch,
       {1920, 1080, {Copy(whole1080, left), Copy(whole1080, RECT{1920, 0, 2920, 1000})}, true}},
      {"a monitor reaching past the window: clipped to it",
       {left, RECT{1920, 0, 3840, 1080}},
       2880,
       1080,
       false,
       Stretch,
       {1920, 1080, {Copy(whole1080, left), Copy(whole1080, RECT{1920, 0, 2880, 1080})}, false}},
      {"a monitor outside the window: left out, the rest is one monitor",
       {whole1080, RECT{4000, 0, 5000, 1000}},
       1920,
       1080,
       false,
       Fit,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenLayout layout =
        LayoutScreens(c.monitors, c.windowWidth, c.windowHeight, c.span, c.mode);
    EXPECT_EQ(layout.width, c.expected.width);
    EXPECT_EQ(layout.height, c.expected.height);
    EXPECT_EQ(layout.clear, c.expected.clear);
    // The loop below indexes both lists with one counter, so their lengths must agree first. A
    // mismatch ends the whole test, and the cases after it do not run.
    ASSERT_EQ(layout.copies.size(), c.expected.copies.size());
    for (size_t i = 0; i < layout.copies.size(); ++i) {
      const PresentCopy& got = layout.copies[i];
      const PresentCopy& want = c.expected.copies[i];
      // The rectangles are spelled out by hand so that a failure shows the coordinates received,
      // not just that the comparison was false.
      EXPECT_TRUE(got == want) << "copy " << i << ": source " << got.source.left << ','
                               << got.source.top << ',' << got.source.right << ','
                               << got.source.bottom << " destination " << got.destination.left
                               << ',' << got.destination.top << ',' << got.destination.right << ','
                               << got.destination.bottom;
    }
  }
}

// A monitor of its own scene takes exactly the copies on it: its letterboxed
// copy, its clones' one copy, none of a neighbour's.
TEST(ScreenLayoutTest, TheCopiesOntoAMonitorAreThoseLandingOnIt) {
  const RECT wide{0, 0, 1920, 1080}, tall{1920, 0, 2640, 1280}, clone{0, 0, 1920, 1080};
  const ScreenLayout layout = LayoutScreens({wide, tall, clone}, 2640, 1280, false, Fit);
  ASSERT_EQ(layout.copies.size(), 2u);
  struct {
    const char* name;
    RECT monitor;
    std::vector<PresentCopy> expected;
  } cases[] = {
      {"the wide monitor", wide, {layout.copies[0]}},
      {"the tall one, its copy fitted with bars", tall, {layout.copies[1]}},
      {"a clone of the wide one", clone, {layout.copies[0]}},
      {"a monitor the window does not reach", RECT{2640, 0, 3000, 100}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopiesOnto(layout, c.monitor), c.expected);
  }
  // The tall monitor's copy is letterboxed: its destination lies inside it.
  EXPECT_GT(layout.copies[1].destination.top, tall.top);
}

}  // namespace
}  // namespace gd
