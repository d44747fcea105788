// The sprite stream core: the description's clock and area, the shared
// sprite operations, and the sprite list growing with the count.

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/RenderContext.h"
#include "sprites/SpriteArrayObj.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_sprites::PlacedSprites;

TEST(SpriteClockTest, AdvancesByCappedAbsoluteStepsScaledBySpeed) {
  struct Case {
    uint32_t speed;
    float t1, t2;
    float step;  // second step
  } cases[] = {
      {50, 0.1f, 0.2f, 0.1f},     // normal speed: real time
      {100, 0.1f, 0.15f, 0.1f},   // double speed
      {50, 0.1f, 10.0f, 0.2f},    // a long pause advances at most 0.2 s
      {50, 1.0f, 0.5f, 0.2f},     // time going backwards still advances: |0.5 - 1.0| capped
      {0, 0.1f, 0.2f, 0.0f},      // speed 0 freezes the clock
  };
  for (const Case& c : cases) {
    PlacedSprites d;
    d.Speed().Set(c.speed);
    d.Advance(c.t1);
    const float clock1 = d.Clock();
    d.Advance(c.t2);
    EXPECT_NEAR(d.Step(), c.step, 1e-6) << c.speed << " " << c.t1 << " " << c.t2;
    EXPECT_NEAR(d.Clock(), clock1 + c.step, 1e-6);
    EXPECT_EQ(d.LastTime(), c.t2);
  }
}

TEST(SpriteOperationsTest, ColourTakesTintAndOpacityTimesPhaseWrappingAbove255) {
  PlacedSprites d;
  d.Colour().Set(0x00332211);  // COLORREF: red 0x11, green 0x22, blue 0x33
  d.Transparency().Set(0);     // opacity 255
  Sprite s;
  s.phase = 1;
  ColourSprite(d, s);
  EXPECT_EQ(s.colour, 0xFF112233u);
  s.phase = 0.5f;
  ColourSprite(d, s);
  EXPECT_EQ(s.colour, 0x7F112233u);  // trunc(127.5)
  s.phase = 1.5f;                     // 382.5 → 382 → low byte 126
  ColourSprite(d, s);
  EXPECT_EQ(s.colour >> 24, 126u);
  d.Transparency().Set(50);  // 255 − 127.5 = 127.5 → opacity byte 127
  s.phase = 1;
  ColourSprite(d, s);
  EXPECT_EQ(s.colour >> 24, 127u);
}

TEST(SpriteOperationsTest, SizeFollowsTheLongerSideOfThePicture) {
  Sprite wide;
  wide.scale = 2;
  wide.aspect = 0.5f;
  SizeSprite(10, wide);
  EXPECT_FLOAT_EQ(wide.halfWidth, 10);
  EXPECT_FLOAT_EQ(wide.halfHeight, 5);
  Sprite tall;
  tall.scale = 1;
  tall.aspect = 4;
  SizeSprite(16, tall);
  EXPECT_FLOAT_EQ(tall.halfHeight, 8);
  EXPECT_FLOAT_EQ(tall.halfWidth, 2);
}

TEST(SpriteOperationsTest, TwinkleTurnsAtTheBoundsAndRespawnsBelowTheMinimum) {
  PlacedSprites d;
  d.PhaseMin() = 0.2f;
  d.PhaseMax() = 0.8f;
  d.Advance(0.1f);  // step 0.1
  Sprite s;
  s.phase = 0.75f;
  s.phaseRate = 1;
  TwinkleSprite(s, d, true);
  EXPECT_FLOAT_EQ(s.phase, 0.8f);
  EXPECT_FLOAT_EQ(s.phaseRate, -1);
  EXPECT_EQ(d.inits, 0);
  s.phase = 0.25f;
  TwinkleSprite(s, d, false);
  EXPECT_FLOAT_EQ(s.phase, 0.2f);
  EXPECT_FLOAT_EQ(s.phaseRate, 1);
  EXPECT_EQ(d.inits, 0);
  s.phase = 0.25f;
  s.phaseRate = -1;
  TwinkleSprite(s, d, true);
  EXPECT_EQ(d.inits, 1);
  EXPECT_FLOAT_EQ(s.phase, 0.2f);
}

TEST(SpriteOperationsTest, TimerFiresOncePerPeriod) {
  Sprite s;
  EXPECT_FALSE(SpriteTimer(s, 0.5f, 1.0f));
  EXPECT_TRUE(SpriteTimer(s, 1.5f, 1.0f));
  EXPECT_EQ(s.lastEvent, 1.5f);
  EXPECT_FALSE(SpriteTimer(s, 2.0f, 1.0f));
}

TEST(SpriteArrayTest, CountChangesAppendRecordsAndNeverDropThem) {
  PlacedSprites d;
  d.Count().Set(3);
  d.x = 10;
  DS_SpriteArrayObj stream(d.Clone());
  auto& copy = static_cast<PlacedSprites&>(stream.Description());
  ASSERT_EQ(stream.Sprites().size(), 3u);
  EXPECT_EQ(copy.inits, 3);

  stream.Sprites()[2].position.y = 42;  // a mark on the third record
  copy.Count().Set(1);
  EXPECT_EQ(stream.Sprites().size(), 3u);
  stream.Update(0.1f);
  EXPECT_EQ(copy.moves, 3) << "records beyond the count keep moving";

  copy.Count().Set(5);
  ASSERT_EQ(stream.Sprites().size(), 5u);
  EXPECT_EQ(copy.inits, 5) << "only the two new records are initialised";
  EXPECT_EQ(stream.Sprites()[2].position.y, 42);
  stream.Update(0.2f);
  EXPECT_EQ(copy.moves, 3 + 5);

  copy.Count().Set(0);  // refused: the buffers stay, nothing moves
  EXPECT_EQ(stream.Sprites().size(), 5u);
  stream.Update(0.3f);
  EXPECT_EQ(copy.moves, 8);
}

}  // namespace
}  // namespace gd
