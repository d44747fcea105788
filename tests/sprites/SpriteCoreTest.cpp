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

class SpriteAreaTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = Geometry();
    Geometry().pictureWidth = 200;
    Geometry().pictureHeight = 100;
  }
  void TearDown() override { Geometry() = saved_; }
  SceneGeometry saved_;
};

TEST_F(SpriteAreaTest, EdgesAndFractionsFollowEachOther) {
  PlacedSprites d;
  // A new edge value becomes its fraction of the picture.
  d.Area().Left().Set(50);
  d.Area().Bottom().Set(25);
  EXPECT_FLOAT_EQ(d.Fractions().left, 0.25f);
  EXPECT_FLOAT_EQ(d.Fractions().bottom, 0.25f);
  const AreaRect area = d.GetArea();
  EXPECT_FLOAT_EQ(area.left, 50);
  EXPECT_FLOAT_EQ(area.right, 200);
  EXPECT_FLOAT_EQ(area.bottom, 25);

  // The fractions follow a new picture size; a sync writes whole pixels back.
  Geometry().pictureWidth = 333;
  Geometry().pictureHeight = 100;
  d.Fractions().right = 0.5f;
  d.SyncArea();
  EXPECT_EQ(d.Area().Left().Value(), 83);   // trunc(83.25)
  EXPECT_EQ(d.Area().Right().Value(), 166);  // trunc(166.5)
  EXPECT_FLOAT_EQ(d.Fractions().right, 166.0f / 333.0f);
  EXPECT_FLOAT_EQ(d.AreaRight(), 166.0f);
}

TEST_F(SpriteAreaTest, WithoutAPictureSizeEdgesLeaveTheFractionsAlone) {
  Geometry().pictureWidth = 0;
  Geometry().pictureHeight = 0;
  PlacedSprites d;
  d.Area().Right().Set(512);
  EXPECT_EQ(d.Fractions().right, 1.0f);
  EXPECT_EQ(d.Fractions().left, 0.0f);
}

TEST_F(SpriteAreaTest, ACloneCopiesValuesWithAFreshClockAndItsOwnControllers) {
  PlacedSprites d;
  d.Speed().Set(80);
  d.Fractions() = {0.1f, 0.2f, 0.6f, 0.7f};
  d.SetAreaFlag(true);
  d.Count().Set(7);
  d.Transparency().Set(20);
  d.Picture().Store({u"a.png", 4});
  d.Advance(0.1f);
  auto copy = d.Clone();
  EXPECT_EQ(copy->Clock(), 0.0f);
  EXPECT_EQ(copy->LastTime(), 0.0f);
  EXPECT_EQ(copy->Speed().Value(), 80u);
  EXPECT_TRUE(copy->AreaFlag());
  EXPECT_FLOAT_EQ(copy->Fractions().left, 20.0f / 200.0f);  // synced to whole pixels
  EXPECT_EQ(copy->Area().Left().Value(), 20);
  EXPECT_EQ(copy->Area().Bottom().Value(), 70);
  EXPECT_EQ(copy->Count().Value(), 7u);
  EXPECT_EQ(copy->Opacity(), 204);
  EXPECT_EQ(copy->Picture().Key(), (FileKey{u"a.png", 4}));
  // The copy's edge controllers are its own: changing it leaves the source alone.
  copy->Area().Left().Set(100);
  EXPECT_FLOAT_EQ(copy->Fractions().left, 0.5f);
  EXPECT_FLOAT_EQ(d.Fractions().left, 0.1f);
  d.Area().Top().Set(50);
  EXPECT_FLOAT_EQ(d.Fractions().top, 0.5f);
  EXPECT_FLOAT_EQ(copy->Fractions().top, 0.2f);
  // The source may go first.
  auto survivor = copy->Clone();
  copy.reset();
  survivor->Area().Right().Set(150);
  EXPECT_FLOAT_EQ(survivor->Fractions().right, 0.75f);
}

TEST(SpriteSheetTest, NextFrameStepsRoundTheSheet) {
  PlacedSprites d;
  d.SheetFrames() = 3;
  EXPECT_EQ(d.NextFrame(0), 1);
  EXPECT_EQ(d.NextFrame(2), 0);
  d.SheetFrames() = 0;  // stored damage: a sheet of no frames stays on frame 0
  EXPECT_EQ(d.NextFrame(5), 0);
}

TEST(SpriteArrayTest, AnOversizedCountIsRefusedLikeZero) {
  PlacedSprites d;
  d.Count().Set(2);
  DS_SpriteArrayObj stream(d.Clone());
  stream.Description().Count().Set(4'000'000'000u);
  EXPECT_EQ(stream.Sprites().size(), 2u);
  EXPECT_EQ(stream.VertexCount(), 8u);
}

}  // namespace
}  // namespace gd
