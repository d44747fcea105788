// Motion of sparkles, god rays, fog and lightning on fixed steps and fixed
// coin tosses: pulsing, respawning, shear, sway, bouncing, turning, and the
// timing of a lightning bolt's flash, flicker and dark pause.

#include <gtest/gtest.h>

#include <cmath>

#include "sprites/Fog.h"
#include "sprites/GodRay.h"
#include "sprites/Lightning.h"
#include "sprites/Sparkle.h"
#include "tests/sprites/PictureGeometryFixture.h"

namespace gd {
namespace {

using GlowSpritesTest = testing_sprites::PictureGeometryTest;

bool Inside(const Sprite& s, float left, float top, float right, float bottom) {
  return s.position.x >= left && s.position.x <= right && s.position.y >= top &&
         s.position.y <= bottom;
}

TEST_F(GlowSpritesTest, SparklePulsesWithItsPhaseAndDrifts) {
  struct Case {
    float scale, phase;
    float halfWidth, halfHeight;
  } cases[] = {
      {1, 0, 5, 5},             // a square of side a = 10
      {1, 1, 10, 10},           // a square of side 2a
      {1, 0.5f, 7.5f, 6.875f},  // between: 5 + 0.5 x 3.75
      {2, 1, 20, 20},           // the random scale is applied
  };
  for (const Case& c : cases) {
    DS_SparkleConstructor d;
    d.Size().Set(20);
    d.Advance(0.1f);  // step 0.1
    Sprite s;
    s.aspect = 4;  // the picture's aspect plays no part
    s.scale = c.scale;
    s.phase = c.phase;
    s.position = {100, 100, 0};
    s.velocity = {10, -20};
    d.MoveSprite(s);
    EXPECT_FLOAT_EQ(s.halfWidth, c.halfWidth) << c.scale << " " << c.phase;
    EXPECT_FLOAT_EQ(s.halfHeight, c.halfHeight) << c.scale << " " << c.phase;
    EXPECT_FLOAT_EQ(s.position.x, 101);
    EXPECT_FLOAT_EQ(s.position.y, 98);
  }
}

TEST_F(GlowSpritesTest, SparkleFadingOutStartsAgainInsideItsArea) {
  DS_SparkleConstructor d;
  d.Fractions() = AreaRect{0.5f, 0.25f, 0.75f, 0.5f};  // x 200..300, y 75..150
  d.Advance(0.1f);
  Sprite s;
  s.position = {-50, -50, 0};
  s.phase = 0.05f;
  s.phaseRate = -1;
  d.MoveSprite(s);
  EXPECT_TRUE(Inside(s, 200, 75, 300, 150)) << s.position.x << ", " << s.position.y;
  EXPECT_LE(std::fabs(s.velocity.x), 25);
  EXPECT_LE(std::fabs(s.velocity.y), 25);
  EXPECT_EQ(s.phase, 0);  // clamped to the minimum after the new start
  EXPECT_EQ(s.phaseRate, 1);
  EXPECT_EQ(s.colour >> 24, 0u);
}

TEST_F(GlowSpritesTest, SparklesWithoutTwinkleDriftOffThePictureForGood) {
  DS_SparkleConstructor d;
  Sprite s;
  s.position = {395, 150, 0};
  s.velocity = {25, 0};
  s.phase = 0.5f;
  s.phaseRate = 0;
  float t = 0;
  for (int i = 0; i < 40; ++i) {
    t += 0.125f;
    d.Advance(t);
    d.MoveSprite(s);
  }
  EXPECT_FLOAT_EQ(s.position.x, 395 + 40 * 0.125f * 25);
  EXPECT_FLOAT_EQ(s.position.y, 150);
}

TEST_F(GlowSpritesTest, GodRayTiltShearsTheUpAxis) {
  struct Case {
    uint32_t tilt;
    float upX;  // 1 / tan(phi)
  } cases[] = {
      {90, 0},
      {270, 0},            // upright
      {45, -1},            // phi 135
      {135, 1},            // phi 45
      {225, -1},           // phi 135
      {315, 1},            // phi 45
      {200, -2.7474774f},  // phi 160
      {80, -0.17632698f},  // the default: phi 100
  };
  for (const Case& c : cases) {
    DS_GodRayConstructor d;
    d.Tilt().Set(c.tilt);
    Sprite s;
    d.InitSprite(s);
    EXPECT_NEAR(s.up.x, c.upX, 1e-5) << "tilt " << c.tilt;
    EXPECT_EQ(s.up.y, 1);
    EXPECT_EQ(s.right, D3DXVECTOR3(1, 0, 0));
  }
  // Tilt 0 gives phi 180, a tangent of nearly zero: a ray smeared almost flat.
  DS_GodRayConstructor flat;
  flat.Tilt().Set(0);
  Sprite s;
  flat.InitSprite(s);
  EXPECT_GT(std::fabs(s.up.x), 1e6f);
}

TEST_F(GlowSpritesTest, GodRaySpansThePictureHeightWithoutTheRandomScale) {
  DS_GodRayConstructor d;
  d.Size().Set(30);
  d.ScaleMin() = 3;
  d.ScaleMax() = 3;
  Sprite s;
  s.scale = 3;
  d.InitSprite(s);
  EXPECT_EQ(s.halfWidth, 15);
  EXPECT_EQ(s.halfHeight, kHeight * 0.5f);
  EXPECT_EQ(s.position.y, kHeight * 0.5f);
  EXPECT_TRUE(s.position.x >= 0 && s.position.x <= kWidth);
  EXPECT_LE(std::fabs(s.velocity.x), 10);
  EXPECT_EQ(s.velocity.y, 0);
  EXPECT_TRUE(s.phase >= 0 && s.phase <= 1);
}

TEST_F(GlowSpritesTest, GodRayMayChangeItsSwayFourTimesAClockSecond) {
  DS_GodRayConstructor d;
  Sprite s;
  d.InitSprite(s);
  s.position.x = 100;
  s.velocity = {7, 0};
  s.phaseRate = 0;
  s.lastEvent = 0;

  d.Advance(0.125f);  // clock 0.125: too soon, even on an odd toss
  SeedNextRand(true);
  d.MoveSprite(s);
  EXPECT_EQ(s.velocity.x, 7);
  EXPECT_FLOAT_EQ(s.position.x, 100 + 7 * 0.125f);
  EXPECT_EQ(s.lastEvent, 0);

  d.Advance(0.3125f);  // clock 0.3125: the check runs, an even toss keeps the sway
  SeedNextRand(false);
  d.MoveSprite(s);
  EXPECT_EQ(s.velocity.x, 7);
  EXPECT_EQ(s.lastEvent, 0.3125f);

  d.Advance(0.5f);  // clock 0.5: only 0.1875 since the last check
  SeedNextRand(true);
  d.MoveSprite(s);
  EXPECT_EQ(s.velocity.x, 7);

  d.Advance(0.625f);  // clock 0.625: an odd toss draws a new sway
  SeedNextRand(true);
  d.MoveSprite(s);
  EXPECT_NE(s.velocity.x, 7);
  EXPECT_LE(std::fabs(s.velocity.x), 10);
  EXPECT_EQ(s.velocity.y, 0);
  EXPECT_EQ(s.lastEvent, 0.625f);
}

TEST_F(GlowSpritesTest, FogTurnsBackWhenItsCentreLeavesTheArea) {
  struct Case {
    const char* where;
    D3DXVECTOR3 position;
    D3DXVECTOR2 velocity, expected;
  } cases[] = {
      {"inside", {200, 150, 0}, {5, -7}, {5, -7}},
      {"below", {200, 310, 0}, {5, 7}, {5, -7}},
      {"above", {200, -10, 0}, {5, -7}, {5, 7}},
      {"left", {-10, 150, 0}, {-5, 3}, {5, 3}},
      {"right", {410, 150, 0}, {5, 3}, {-5, 3}},
      {"already turning", {410, 310, 0}, {-5, -3}, {-5, -3}},
  };
  for (const Case& c : cases) {
    DS_FogConstructor d;
    d.Speed().Set(0);  // no step: only the edge rule acts
    d.Advance(0.1f);
    Sprite s;
    s.position = c.position;
    s.velocity = c.velocity;
    s.phase = 0.5f;
    d.MoveSprite(s);
    EXPECT_EQ(s.velocity, c.expected) << c.where;
    EXPECT_EQ(s.position, c.position) << c.where;
  }
}

TEST_F(GlowSpritesTest, FogTurnsByItsAngleEveryUpdateEvenWithoutAStep) {
  DS_FogConstructor d;
  d.Speed().Set(0);
  Sprite s;
  s.phase = 0.5f;
  D3DXMatrixRotationZ(&s.transform, 0.003f);
  float t = 0;
  for (int i = 0; i < 10; ++i) {
    t += 0.1f;
    d.Advance(t);
    d.MoveSprite(s);
  }
  EXPECT_NEAR(s.right.x, std::cos(0.03f), 1e-5);
  EXPECT_NEAR(s.right.y, std::sin(0.03f), 1e-5);
  EXPECT_NEAR(s.up.x, -std::sin(0.03f), 1e-5);
  EXPECT_NEAR(s.up.y, std::cos(0.03f), 1e-5);
}

TEST_F(GlowSpritesTest, FogPulsesBetweenItsBoundsWithoutStartingAgain) {
  DS_FogConstructor d;
  d.Advance(0.1f);
  Sprite s;
  s.position = {50, 60, 0};
  s.phase = 0.25f;
  s.phaseRate = -1;
  d.MoveSprite(s);
  EXPECT_FLOAT_EQ(s.phase, 0.2f);
  EXPECT_EQ(s.phaseRate, 1);
  EXPECT_EQ(s.position, D3DXVECTOR3(50, 60, 0));
  EXPECT_EQ(s.colour >> 24, static_cast<uint32_t>(127 * 0.2f));
}

TEST_F(GlowSpritesTest, FogStartsInsideItsAreaWithinItsDrift) {
  DS_FogConstructor d;
  d.Fractions() = AreaRect{0.25f, 0.25f, 0.5f, 0.5f};  // x 100..200, y 75..150
  d.DriftX() = 4;
  d.DriftY() = 2;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
    Sprite s;
    d.InitSprite(s);
    EXPECT_TRUE(Inside(s, 100, 75, 200, 150)) << seed;
    EXPECT_LE(std::fabs(s.velocity.x), 4);
    EXPECT_LE(std::fabs(s.velocity.y), 2);
    // A turn of at most 0.004 radians.
    EXPECT_LE(std::fabs(s.transform._12), std::sin(0.004f) + 1e-7f);
    EXPECT_NEAR(s.transform._11, 1, 1e-5);
  }
}

// A bolt of size 40 (half extents 20) at full brightness; ticks of 1/16
// clock second, each with a chosen coin toss.
class LightningTest : public testing_sprites::PictureGeometryTest {
 protected:
  void SetUp() override {
    PictureGeometryTest::SetUp();
    bolt_.Size().Set(40);
    ResetSprite(s_, bolt_);
    bolt_.InitSprite(s_);
    s_.phase = 1;
    s_.lastEvent = 0;
  }
  void Tick(bool odd) {
    t_ += 0.0625f;
    bolt_.Advance(t_);
    SeedNextRand(odd);
    bolt_.MoveSprite(s_);
  }

  DS_LightingConstructor bolt_;
  Sprite s_;
  float t_ = 0;
};

TEST_F(LightningTest, ABoltFadesWithinASixthOfASecondAndStaysDarkForASecond) {
  Tick(true);  // the flicker timer (0.15 s) has not run out: no toss
  EXPECT_FLOAT_EQ(s_.phase, 0.625f);
  Tick(true);
  EXPECT_FLOAT_EQ(s_.phase, 0.25f);
  EXPECT_EQ(s_.colour >> 24, 63u);
  Tick(false);  // clock 0.1875: the timer runs, the toss is even: no flicker
  EXPECT_EQ(s_.phase, 0);
  EXPECT_EQ(s_.colour >> 24, 0u) << "a dark bolt is fully transparent";
  EXPECT_EQ(s_.lastEvent, 0.1875f) << "the dark pause starts when the bolt goes out";

  const D3DXVECTOR3 place = s_.position;
  for (int i = 4; i < 20; ++i) {  // up to clock 1.1875: not more than a second dark
    Tick(true);
    ASSERT_EQ(s_.phase, 0) << "tick " << i;
  }
  EXPECT_EQ(s_.position, place);
  Tick(true);  // clock 1.25: a strike
  EXPECT_EQ(s_.phase, 1);
  EXPECT_EQ(s_.colour >> 24, 255u);
  EXPECT_EQ(s_.lastEvent, 1.25f);
}

TEST_F(LightningTest, AnEvenTossPutsTheNextStrikeOffByASecond) {
  for (int i = 1; i <= 3; ++i) Tick(false);     // dark from clock 0.1875
  for (int i = 4; i <= 20; ++i) Tick(i != 20);  // clock 1.25: the timer runs, even toss
  EXPECT_EQ(s_.phase, 0);
  EXPECT_EQ(s_.lastEvent, 1.25f);
  for (int i = 21; i <= 36; ++i) Tick(true);  // up to clock 2.25
  EXPECT_EQ(s_.phase, 0);
  Tick(true);
  EXPECT_EQ(s_.phase, 1);
}

TEST_F(LightningTest, AnOddTossOnTheFlickerTimerRestoresFullBrightness) {
  Tick(true);
  Tick(true);
  Tick(true);  // clock 0.1875: phase would fall to -0.125, but the bolt flickers back
  EXPECT_EQ(s_.phase, 1);
  EXPECT_EQ(s_.lastEvent, 0.1875f);
  EXPECT_EQ(s_.colour >> 24, 255u);
}

TEST_F(GlowSpritesTest, ABoltStrikesInsideItsAreaSlantedAndSometimesMirrored) {
  DS_LightingConstructor d;
  d.Fractions() = AreaRect{0.25f, 0.25f, 0.75f, 0.75f};  // x 100..300, y 75..225
  d.Size().Set(40);
  int mirrored = 0, plain = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::srand(seed);
    Sprite s;
    ResetSprite(s, d);
    d.InitSprite(s);
    EXPECT_TRUE(Inside(s, 120, 95, 280, 205)) << "the whole bolt inside, seed " << seed;
    EXPECT_EQ(s.phase, 0);
    EXPECT_NEAR(D3DXVec3Length(&s.right), 1, 1e-5);
    EXPECT_NEAR(D3DXVec3Dot(&s.right, &s.up), 0, 1e-5);
    // The up axis leans by at most 22.5 degrees.
    EXPECT_GE(s.up.y, std::cos(0.3926991f) - 1e-5f);
    (s.right.x < 0 ? mirrored : plain)++;
  }
  EXPECT_GT(mirrored, 0);
  EXPECT_GT(plain, 0);
}

}  // namespace
}  // namespace gd
