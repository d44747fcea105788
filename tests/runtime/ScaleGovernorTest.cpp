// The rendering scale's sizes and the governor that chooses a scale from the
// time frames take.

#include <gtest/gtest.h>

#include <vector>

#include "runtime/RenderingScale.h"
#include "runtime/ScaleGovernor.h"

namespace gd {
namespace {

TEST(RenderingScaleValuesTest, ScaledSizeKeepsTheShapeAndCountsPixels) {
  struct Case {
    unsigned width, height;
    int percent;
    unsigned wantWidth, wantHeight;
  };
  const Case cases[] = {
      {1920, 1080, 100, 1920, 1080},  // the window's own size
      {1920, 1080, 75, 1663, 935},    // 75 % of the pixels: 0.866 per side
      {1920, 1080, 50, 1358, 764},    // half the pixels: 0.707 per side
      {1, 1, 50, 1, 1},               // never below one pixel
      {3, 1, 50, 2, 1},
      {640, 480, 150, 640, 480},  // never above the window
  };
  for (const Case& c : cases) {
    const auto [w, h] = ScaledSize(c.width, c.height, c.percent);
    EXPECT_EQ(w, c.wantWidth) << c.width << "x" << c.height << " at " << c.percent;
    EXPECT_EQ(h, c.wantHeight) << c.width << "x" << c.height << " at " << c.percent;
  }
}

TEST(RenderingScaleValuesTest, SoftwareRasterisersAreKnownByName) {
  EXPECT_TRUE(IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(IsSoftwareRenderer("Gallium 0.4 on softpipe"));
  EXPECT_TRUE(IsSoftwareRenderer("Software Rasterizer (swrast)"));
  EXPECT_FALSE(IsSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
  EXPECT_FALSE(IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(IsSoftwareRenderer(""));
}

// A stretch of frames that each take `milliseconds` and draw `damage` of
// the screen.
struct Stretch {
  int frames;
  double milliseconds;
  double damage = 1.0;
};

// Feeds the stretches to a governor at a 30 ms pace and records the scale
// after each one and every scale change on the way.
struct Governed {
  std::vector<int> scaleAfter;
  int changes = 0;
};
Governed Govern(const std::vector<Stretch>& stretches) {
  ScaleGovernor governor(0.030);
  Governed run;
  for (const Stretch& s : stretches) {
    for (int i = 0; i < s.frames; ++i) run.changes += governor.FrameDrawn(s.milliseconds / 1000.0, s.damage) ? 1 : 0;
    run.scaleAfter.push_back(governor.Scale());
  }
  return run;
}

TEST(ScaleGovernorTest, ChoosesTheLargestScaleThatHoldsThePace) {
  struct Case {
    const char* what;
    std::vector<Stretch> stretches;
    std::vector<int> scaleAfter;
    int changes;
  };
  const Case cases[] = {
      {"fast frames stay at full scale", {{2000, 10}}, {100}, 0},
      {"a few slow frames among fast ones change nothing",
       {{25, 10}, {5, 90}, {25, 10}, {5, 90}},
       {100, 100, 100, 100},
       0},
      {"frames just within the pace stay", {{600, 26}}, {100}, 0},
      {"slow frames step down once per window, to the smallest scale",
       {{33, 60}, {33, 45}, {300, 40}},
       {75, 50, 25},
       4},
      // A software rasteriser too slow for half the pixels goes on to 35 %
      // and, when that is still too slow, to 25 %, and no further.
      {"below half the pixels when half is still too slow",
       {{33, 60}, {33, 60}, {33, 40}, {33, 35}, {600, 35}},
       {75, 50, 35, 25, 25},
       4},
      {"35 % is kept when it holds the pace", {{99, 60}, {1500, 25}}, {35, 35}, 3},
      // 12 ms at 25 % would be 17 ms at 35 % and at 50 %: it climbs back
      // one scale at a time, each after its good windows, and stays at
      // 50 %, from where 75 % would take 18 ms, too near the pace.
      {"a step up from the smallest scale climbs one scale at a time",
       {{132, 60}, {200, 12}, {6000, 12}},
       {25, 25, 50},
       6},
      {"a window of slow frames steps down at once", {{29, 60}, {1, 60}}, {100, 75}, 1},
      // 20 ms at 50 % would be about 30 ms at 75 %: over the pace, so it stays.
      {"no step up when the larger scale would miss the pace", {{63, 60}, {3000, 20}}, {50, 50}, 2},
      // 8 ms at 50 % would be about 12 ms at 75 %: it steps up, but only
      // after a stretch of good windows, not at the first one.
      {"a step up waits for several good windows",
       {{63, 60}, {60, 8}, {1500, 8}},
       {50, 50, 100},
       4},
  };
  for (const Case& c : cases) {
    const Governed run = Govern(c.stretches);
    EXPECT_EQ(run.scaleAfter, c.scaleAfter) << c.what;
    EXPECT_EQ(run.changes, c.changes) << c.what;
  }
}

TEST(ScaleGovernorTest, PassingChangesOfThePictureDoNotKeepASlideWithLittleDamageDown) {
  // A slide that draws a fifth of the screen a frame in 8 ms, and every 24
  // seconds a fade of two seconds whose whole frames take 40 ms.
  std::vector<Stretch> cycles;
  for (int cycle = 0; cycle < 6; ++cycle) {
    cycles.push_back({720, 8, 0.2});
    cycles.push_back({60, 40, 1.0});
  }
  cycles.push_back({720, 8, 0.2});
  const Governed run = Govern(cycles);
  // Each fade steps down; each time the slide is back at full scale within
  // its 24 seconds, as the wait to step up does not grow.
  for (size_t i = 0; i < run.scaleAfter.size(); i += 2) EXPECT_EQ(run.scaleAfter[i], 100) << "stretch " << i;
  // Frames as dear all the time (as much of the screen each) keep the wait
  // growing, as before.
  std::vector<Stretch> steady;
  for (int cycle = 0; cycle < 6; ++cycle) {
    steady.push_back({720, 8, 1.0});
    steady.push_back({60, 40, 1.0});
  }
  steady.push_back({720, 8, 1.0});
  EXPECT_NE(Govern(steady).scaleAfter.back(), 100);
}

TEST(ScaleGovernorTest, AScaleThatFailsAgainIsTriedLessAndLessOften) {
  // Cheap at 75 % but too slow at 100 %: a naive governor would swing
  // between them every few seconds. Each failed step up doubles the wait.
  ScaleGovernor governor(0.030);
  const auto frameMs = [](int scale) { return scale == 100 ? 40.0 : 12.0; };
  std::vector<int> stepUpFrames;
  int previous = governor.Scale();
  for (int frame = 0; frame < 33 * 600; ++frame) {  // ten minutes at 33 frames a second
    governor.FrameDrawn(frameMs(governor.Scale()) / 1000.0);
    if (governor.Scale() > previous) stepUpFrames.push_back(frame);
    previous = governor.Scale();
  }
  ASSERT_GE(stepUpFrames.size(), 3u);
  EXPECT_LE(stepUpFrames.size(), 8u);
  // The first tries come twice as far apart each time; the gaps never shrink.
  const int firstGap = stepUpFrames[1] - stepUpFrames[0];
  EXPECT_GE(stepUpFrames[2] - stepUpFrames[1], firstGap * 3 / 2);
  for (size_t i = 2; i < stepUpFrames.size(); ++i) {
    EXPECT_GE(stepUpFrames[i] - stepUpFrames[i - 1], stepUpFrames[i - 1] - stepUpFrames[i - 2])
        << "step up " << i;
  }
  // After the first tries, full scale comes back at most once a minute.
  EXPECT_GE(stepUpFrames.back() - stepUpFrames[stepUpFrames.size() - 2], 33 * 60);
}

TEST(ScaleGovernorTest, ASlowerPaceForgivesSlowerFrames) {
  ScaleGovernor governor(0.030);
  for (int i = 0; i < 20; ++i) governor.FrameDrawn(0.040);
  governor.SetPace(0.090);  // the user chose a lower priority
  for (int i = 0; i < 300; ++i) governor.FrameDrawn(0.040);
  EXPECT_EQ(governor.Scale(), 100);
}

}  // namespace
}  // namespace gd
